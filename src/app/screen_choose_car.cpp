/*
 * Runs the choose-car screen. Enter builds the browse buttons (next, previous, back to the track
 * choice, race) and slides the panel, the car picture and four stat bars 400 pixels left. NextCar
 * and PreviousCar step CurrentCar round from 0 to LastCar and call showCar, which dims a locked
 * car and hides its bars and race button. Frame handles one key per frame, then steps the slide
 * and draws; Leave frees the page and marks the sprites dead.
 */
#include "app/screen_choose_car.h"

#include "app/menu_sprites.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"

namespace {

// The fourth browse action is StartRace, so this is the index of the race button.
constexpr std::size_t kChooseCarRaceButton = 3;

}  // namespace

void TChooseCarScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  menu.Sounds.PlaySoundAlways("up");
  context_.Fonts.Small.SetFont("Arial Black", 8);
  context_.Fonts.Small.SetColor(255, 255, 255, 255);
  menu.Menu.BuildGuiPage();
  buttons_ = buildBrowseButtons(menu, {
                                          [this] { NextCar(); },
                                          [this] { PreviousCar(); },
                                          [this] {
                                            context_.Menu.Flow.LeaveScreen(gsChooseCar);
                                            context_.Menu.Sounds.PlaySound("check1");
                                            context_.Menu.Flow.EnterScreen(gsChooseTrack);
                                          },
                                          [this] { context_.StartRace(); },
                                      });
  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 760, 280, 500, "scr_choosecar",
                           "choosetrack", 255, true);
  menu.Menu.AddSlide(panel_->X, 360, 20);
  carPicture_ =
      new TMenuScreen(&menu.Sprites, menu.Pictures, 813, 363, 521,
                      context_.Cars[static_cast<std::size_t>(context_.CurrentCar)].ImageName,
                      "carimage", 255, true);
  menu.Menu.AddSlide(carPicture_->X, 413, 20);
  const int barTops[4] = {378, 412, 446, 476};
  for (std::size_t i = 0; i < 4; ++i) {
    // Each bar is its own sprite, bar1 to bar4, starting at x 972 and sliding to 572, the same
    // shift as the panel and the picture.
    statBars_[i] = new TMenuScreen(&menu.Sprites, menu.Pictures, 972, barTops[i], 522, "bar",
                                   "bar" + std::to_string(i + 1), 255, true);
    menu.Menu.AddSlide(statBars_[i]->X, 572, 20);
  }
  setStatBars();
  // Entering dims a locked car to 85, while NextCar and PreviousCar dim it to 55.
  showCar(85);
  menu.Keys.ClearKeysReleased();
  frames_ = 0;
}

void TChooseCarScreen::setStatBars() {
  const TCarInfo& car = context_.Cars[static_cast<std::size_t>(context_.CurrentCar)];
  // Each bar's ScaleX is the car's figure times a fixed factor: MaxSpeed 12 gives 1.0, and so do
  // Acceleration 0.1 and Steering 2.
  const double scales[4] = {car.MaxSpeed / 12.0, car.Acceleration * 10.0, car.Steering / 2.0,
                            car.Grip};
  for (std::size_t i = 0; i < 4; ++i) {
    if (TMenuScreen* bar = statBars_[i])
      bar->ScaleX = static_cast<float>(scales[i]);
  }
}

void TChooseCarScreen::showCar(int dimming) {
  const TCarInfo& car = context_.Cars[static_cast<std::size_t>(context_.CurrentCar)];
  if (carPicture_ != nullptr) {
    carPicture_->SetImage(context_.Menu.Pictures.Find(car.ImageName));
    // A locked car shows as a dark picture without its bars.
    const int level = car.Available ? 255 : dimming;
    carPicture_->Red = level;
    carPicture_->Green = level;
    carPicture_->Blue = level;
  }
  for (TMenuScreen* bar : statBars_) {
    if (bar != nullptr)
      bar->Visible = car.Available;
  }
  // The bars are rescaled only for an available car, since a locked one hides them.
  if (car.Available)
    setStatBars();
  if (buttons_[kChooseCarRaceButton] != nullptr)
    buttons_[kChooseCarRaceButton]->Visible = car.Available;
}

void TChooseCarScreen::NextCar() {
  context_.Menu.Sounds.PlaySound("check1");
  std::int32_t& current = context_.CurrentCar;
  // Wraps past LastCar to 0, and PreviousCar wraps 0 back to LastCar, making a ring of LastCar + 1
  // cars.
  current = current < context_.LastCar ? current + 1 : 0;
  showCar(55);
}

void TChooseCarScreen::PreviousCar() {
  context_.Menu.Sounds.PlaySound("check1");
  std::int32_t& current = context_.CurrentCar;
  current = current > 0 ? current - 1 : context_.LastCar;
  showCar(55);
}

void TChooseCarScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  TMenuKeys& keys = menu.Keys;
  if (keys.TakeRelease(vk::Escape)) {
    menu.Sounds.PlaySound("check2");
    menu.Flow.SwitchScreen(gsChooseCar, gsChooseTrack);
    return;
  }
  // Enter presses the focused button, the race button unless the focus was
  // moved; hidden for a locked car, the race button does nothing.
  if (keys.FocusActivateKeys())
    return;
  if (keys.ArrowStep(vk::Right)) {
    NextCar();
    return;
  }
  if (keys.ArrowStep(vk::Left)) {
    PreviousCar();
    return;
  }
  keys.FocusArrowKeys(true, false);
  // The slide takes 26 steps, on frames 0 through 25.
  if (frames_ >= 0 && frames_ <= 25)
    menu.Menu.SlideStep();
  ++frames_;
  menu.Menu.BeginMenuFrame();
  menu.Sprites.Move();
  menu.Sprites.Draw();
  menu.Menu.DrawRunningString();
  menu.Menu.DrawGuiPage();
  menu.Menu.EndMenuFrame();
}

void TChooseCarScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  menu.Menu.FreeGuiPage();
  // The page owns the buttons and frees them, so only the pointers are cleared. The sprites are
  // marked dead for the engine.
  buttons_ = {};
  markDead(panel_);
  markDead(carPicture_);
  for (TMenuScreen*& bar : statBars_)
    markDead(bar);
  menu.Sprites.Dead();
}
