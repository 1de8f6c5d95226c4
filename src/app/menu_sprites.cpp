/*
 * Builds the menu's animated sprites. Each constructor looks its picture up by name in the image
 * list and sets its position, depth, alpha and a frame counter, and each Move then advances one
 * frame from that counter. The cursor copies the GUI's pointer on every frame. The lights wait a
 * random period and then fade in and out. The planets step through their patterns while circling
 * the point (220, 380), and the running string rotates its text one character at a time, timed by
 * the font's character widths.
 */
#include "app/menu_sprites.h"

#include <cmath>

#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/random.h"
#include "race/angles.h"

const char* const CreditLine = "           (c) 2026 the Vantorix team           Vantorix ";

TMenuScreen::TMenuScreen(TOmegaSprite* engine, const TOmegaImageList& pictures, double x, double y,
                         int z, const std::string& pictureName, const std::string& name, int alpha,
                         bool visible)
    : TSprite(engine) {
  X = static_cast<float>(x);
  Y = static_cast<float>(y);
  SetZ(z);
  SetImage(pictures.Find(pictureName));
  Alpha = alpha;
  Visible = visible;
  Name = name;
}

TCursor::TCursor(TOmegaSprite* engine, const TOmegaImageList& pictures, const TOmegaGUI& gui)
    : TSprite(engine), gui_(gui) {
  SetImage(pictures.Find("mousecursor"));
  Name = "cursor";
  PatternIndex = 0;
  FollowPointer();
  SetZ(90000);
  Counter = 1;
}

void TCursor::Move() {
  // Counter starts at 1 and reaches 7 on the seventh Move, so the pattern advances every seven
  // frames and wraps from 7 back to 0.
  if (Counter % 7 == 0) {
    PatternIndex = PatternIndex >= 7 ? 0 : PatternIndex + 1;
    Counter = 0;
  }
  ++Counter;
  FollowPointer();
}

void TCursor::FollowPointer() {
  X = static_cast<float>(gui_.MouseX());
  Y = static_cast<float>(gui_.MouseY());
}

TLight::TLight(TOmegaSprite* engine, const TOmegaImageList& pictures, double x, double y, int kind)
    : TSprite(engine) {
  SetImage(pictures.Find(kind == 0 ? "light1" : "light2"));
  Name = "light";
  PatternIndex = 0;
  PivotX = 0.0f;
  PivotY = 0.5f;
  Alpha = 0;
  Counter = 1;
  X = static_cast<float>(x);
  Y = static_cast<float>(y);
  SetZ(149);
  Direction = 1;
  Period = 200 + Random(200);
  Visible = true;
}

void TLight::Move() {
  // Nothing happens until Counter passes Period. Then Alpha climbs by 1 a frame to 255 and falls
  // back to 0, and only then is Counter reset, so each cycle is the wait plus about 512 frames of
  // fading.
  if (Counter > Period) {
    if (Direction == 1) {
      if (Alpha < 255) {
        ++Alpha;
      } else {
        Direction = -1;
      }
    } else {
      if (Alpha > 0) {
        --Alpha;
      } else {
        Direction = 1;
        Counter = 0;
      }
    }
  }
  ++Counter;
}

namespace {}  // namespace

TMenuPlanet::TMenuPlanet(TOmegaSprite* engine, const TOmegaImageList& pictures, double centreX,
                         double centreY, int kind)
    : TSprite(engine) {
  static const char* const pictureNames[6] = {"p1", "p2", "p3", "p4", "p5", "p6"};
  static const double radii[6][2] = {{85, 60},   {140, 80}, {155, 110},
                                     {170, 135}, {0, 0},    {200, 150}};
  // An out-of-range kind falls back to the picture and radii of kind 0, while Kind keeps the value
  // as given.
  const int k = kind < 0 || kind > 5 ? 0 : kind;
  Kind = kind;
  OrbitAngle = Random(360);
  RadiusX = radii[k][0];
  RadiusY = radii[k][1];
  if (k == 4) {
    // The middle planet sits on the centre of the orbits.
    centreX = 220;
    centreY = 380;
  }
  if (RadiusX != 0.0 || RadiusY != 0.0) {
    // With Random(10) returning 3 this gives 0.15 + 0.1 - 0.25 = 0, which the next check replaces
    // with 0.1; kind 4 has both radii 0, so it skips this line and also ends up with 0.1.
    OrbitSpeed = Random(10) / 20.0 + 0.1 - 0.25;
  }
  if (std::fabs(OrbitSpeed) < 1e-9)
    OrbitSpeed = 0.1;
  SetImage(pictures.Find(pictureNames[k]));
  Visible = true;
  Name = "planet";
  PatternIndex = Random(8);
  Counter = 1;
  X = static_cast<float>(centreX - Width / 2.0);
  Y = static_cast<float>(centreY - Height / 2.0);
  SetZ(55);
}

void TMenuPlanet::Move() {
  if (Counter % 10 == 0) {
    PatternIndex = PatternIndex >= 7 ? 0 : PatternIndex + 1;
    Counter = 0;
  }
  ++Counter;
  X = static_cast<float>(std::cos(OrbitAngle * RadiansPerDegree) * RadiusX + 220 - Width / 2.0);
  Y = static_cast<float>(std::sin(OrbitAngle * RadiansPerDegree) * RadiusY + 380 - Height / 2.0);
  OrbitAngle += OrbitSpeed;
}

TRunningString::TRunningString(TOmegaSprite* engine, std::string text, const TOmegaFont& font)
    : TSprite(engine), font_(font) {
  Text = std::move(text);
  VisibleText = Text.substr(0, 100);
  WideCharWidth = font_.TextWidth("W");
  ShiftCharWidth = font_.TextWidth(" ");
  ShiftCount = 0;
}

void TRunningString::Move() {
  if (WideCharWidth != 0 && !Text.empty()) {
    // Each character takes frames in proportion to its width: 12 for a "W".
    const int period = static_cast<int>(
        std::nearbyint(12.0 * ShiftCharWidth / static_cast<double>(WideCharWidth)));
    // A character too narrow to take a whole frame still takes one.
    if (ShiftCount % (period > 0 ? period : 1) == 0) {
      // The first character goes to the end so the text loops, and the next wait is set by the
      // width of the character that just moved.
      LastChar = Text.front();
      Text.erase(0, 1);
      Text.push_back(LastChar);
      VisibleText = Text.substr(0, 110);
      ShiftCharWidth = font_.TextWidth(std::string(1, LastChar));
      ShiftCount = 0;
    }
  }
  ++ShiftCount;
}
