#pragma once
// Choosing the car: browse the five models in a ring with their four bars;
// the race button starts the race with an unlocked one.
#include <array>
#include <cstdint>
#include <functional>

#include "app/screen_context.h"
#include "race/car_catalogue.h"

class TMenuScreen;

// What the choice of car uses: a menu's context, the fonts, the catalogue
// and the chosen car, and what starts the race.
struct TChooseCarContext {
  TMenuContext Menu;
  TMenuFonts Fonts;
  const TCarTable& Cars;
  std::int32_t& CurrentCar;
  const std::int32_t& LastCar;
  // Leaves this screen for the race of the chosen track and car.
  std::function<void()> StartRace;
};

class TChooseCarScreen final : public TScreen {
 public:
  explicit TChooseCarScreen(TChooseCarContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  void NextCar();
  const TMenuScreen* Panel() const { return panel_; }
  void PreviousCar();
  const TMenuScreen* CarPicture() const { return carPicture_; }
  // The speed, acceleration, steering and grip bars.
  const std::array<TMenuScreen*, 4>& StatBars() const { return statBars_; }

 private:
  // The chosen car's picture, its bars and its race button; a locked car is
  // dimmed to `dimming` and shows no bars.
  void showCar(int dimming);
  void setStatBars();

  TChooseCarContext context_;
  std::array<TOmegaButton*, 4> buttons_{};
  // The panel, the car's picture and the bars (the sprite engine owns them),
  // alive from Enter to Leave.
  TMenuScreen* panel_ = nullptr;
  TMenuScreen* carPicture_ = nullptr;
  std::array<TMenuScreen*, 4> statBars_{};
  int frames_ = 0;
};
