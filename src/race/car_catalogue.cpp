/*
 * Fills the five-model car table, each model locked, and sets the current and last car to its
 * first and last rows.
 */
#include "race/car_catalogue.h"

void BuildCarCatalogue(TCarTable& Cars, std::int32_t& CurrentCar, std::int32_t& LastCar) {
  Cars = {{
      {"Speeder", "c_car1", false, 10.0, 0.045, 1.7, 0.78},
      {"Turbo", "c_car2", false, 5.5, 0.08, 1.6, 0.9},
      {"Volcano", "c_car3", false, 7.3, 0.05, 1.9, 0.82},
      {"Viper", "c_car4", false, 6.0, 0.07, 1.65, 0.8},
      {"Beast", "c_car5", false, 12.0, 0.04, 1.75, 0.87},
  }};
  CurrentCar = 0;
  LastCar = 4;
}
