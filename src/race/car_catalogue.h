#pragma once
// The five car models and their driving figures.
#include <array>
#include <cstdint>
#include <string>

struct TCarInfo {
  std::string Name;
  std::string ImageName;
  bool Available = false;
  double MaxSpeed = 0.0;
  double Acceleration = 0.0;
  double Steering = 0.0;
  double Grip = 0.0;
};

inline constexpr int CarModels = 5;
using TCarTable = std::array<TCarInfo, CarModels>;

// Fills the five models, all locked; the current car becomes 0, the last 4.
void BuildCarCatalogue(TCarTable& Cars, std::int32_t& CurrentCar, std::int32_t& LastCar);
