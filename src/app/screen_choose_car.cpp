// Choosing the car: browse the five models in a ring with their four bars;
// the race button starts the race with an unlocked one.
#include <stdexcept>

#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"
#include "world/race_session.h"

namespace {

constexpr int kRaceButton = 3;

}  // namespace

void TForm1::EnterChooseCarScreen() {
  CurrentScreen = gsChooseCar;
  PlaySoundAlways("up");
  OmegaFont2.SetFont("Arial Black", 8);
  OmegaFont2.SetColor(255, 255, 255, 255);
  BuildGuiPage();
  BuildBrowseButtons({
      [this] { NextCar(); },
      [this] { PreviousCar(); },
      [this] {
        LeaveScreen(gsChooseCar);
        PlaySound("check1");
        EnterScreen(gsChooseTrack);
      },
      [this] { StartRace(); },
  });
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 760, 280, 500, "scr_choosecar", "choosetrack", 255, true);
  AddSlide(MenuBackground->X, 360, 20);
  CarPicture =
      new TMenuScreen(&OmegaSprite1, 813, 363, 521,
                      Cars[static_cast<std::size_t>(CurrentCar)].ImageName, "carimage", 255, true);
  AddSlide(CarPicture->X, 413, 20);
  const int barTops[4] = {378, 412, 446, 476};
  for (int i = 0; i < 4; ++i) {
    StatBars[static_cast<std::size_t>(i)] = new TMenuScreen(
        &OmegaSprite1, 972, barTops[i], 522, "bar", "bar" + std::to_string(i + 1), 255, true);
    AddSlide(StatBars[static_cast<std::size_t>(i)]->X, 572, 20);
  }
  SetStatBars();
  ShowCurrentCar(85);
  AuxFrameCount = 0;
  ClearKeysReleased();
  ScreenFrameCount = 0;
}

void TForm1::SetStatBars() {
  const TCarInfo& car = Cars[static_cast<std::size_t>(CurrentCar)];
  const double scales[4] = {car.MaxSpeed / 12.0, car.Acceleration * 10.0, car.Steering / 2.0,
                            car.Grip};
  for (int i = 0; i < 4; ++i) {
    if (TMenuScreen* bar = StatBars[static_cast<std::size_t>(i)]) {
      bar->ScaleX = static_cast<float>(scales[i]);
    }
  }
}

void TForm1::ShowCurrentCar(int dimming) {
  const TCarInfo& car = Cars[static_cast<std::size_t>(CurrentCar)];
  if (CarPicture != nullptr) {
    CarPicture->SetImage(OmegaImageList1.Find(car.ImageName));
    // A locked car shows as a dark picture without its bars.
    const int level = car.Available ? 255 : dimming;
    CarPicture->Red = level;
    CarPicture->Green = level;
    CarPicture->Blue = level;
  }
  for (TMenuScreen* bar : StatBars) {
    if (bar != nullptr)
      bar->Visible = car.Available;
  }
  if (car.Available)
    SetStatBars();
  if (MenuButtons[kRaceButton] != nullptr)
    MenuButtons[kRaceButton]->Visible = car.Available;
}

void TForm1::NextCar() {
  PlaySound("check1");
  CurrentCar = CurrentCar < LastCar ? CurrentCar + 1 : 0;
  ShowCurrentCar(55);
}

void TForm1::PreviousCar() {
  PlaySound("check1");
  CurrentCar = CurrentCar > 0 ? CurrentCar - 1 : LastCar;
  ShowCurrentCar(55);
}

void TForm1::StartRace() {
  if (MusicOn) {
    Sound3D.StopModule("menumusic");
    Sound3D.PlayModule("gamemusic");
  }
  FreeMenuDecorations();
  LeaveScreen(gsChooseCar);
  try {
    LoadRacePictures();
  } catch (const std::exception& error) {
    // Without its pictures there is no race: back to the choice of track
    // with the menus as they were.
    BackToTrackChoice(error.what());
  }
  EnterScreen(gsRace);
}

void TForm1::LoadRacePictures() {
  if (!RaceImagesPending)
    return;
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  DrawPicture(OmegaImageList1, "loading", 0, 0);
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
  GameImageList.LoadFromFile(GamePath(RacePicturesFile));
  GameImageList.CreateTextures(OmegaScreen1);
  RaceImagesPending = false;
}

void TForm1::FrameChooseCarScreen() {
  if (KeysReleased[vk::Escape]) {
    PlaySound("check2");
    KeysReleased[vk::Escape] = false;
    SwitchScreen(gsChooseCar, gsChooseTrack);
    return;
  }
  // Enter presses the focused button, the race button unless the focus was
  // moved; hidden for a locked car, the race button does nothing.
  if (FocusActivateKeys())
    return;
  if (ArrowStep(vk::Right)) {
    NextCar();
    return;
  }
  if (ArrowStep(vk::Left)) {
    PreviousCar();
    return;
  }
  FocusArrowKeys(true, false);
  if (ScreenFrameCount >= 0 && ScreenFrameCount <= 25)
    SlideStep();
  ++ScreenFrameCount;
  BeginMenuFrame();
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  DrawRunningString();
  OmegaGUI1.Draw();
  EndMenuFrame();
}

void TForm1::LeaveChooseCarScreen() {
  FreeGuiPage();
  MarkDead(MenuBackground);
  MarkDead(CarPicture);
  for (auto*& bar : StatBars)
    MarkDead(bar);
  OmegaSprite1.Dead();
}
