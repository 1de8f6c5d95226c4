#pragma once
// The sprites of the menu look: screen backgrounds, the game's own mouse
// cursor, the fading lights, the circling planets and the scrolling greeting.
#include <string>

#include "platform/sprite.h"

class TOmegaFont;
class TOmegaGUI;
class TOmegaImageList;

// Marks a sprite of a screen dead, if the screen has it, and forgets it: the
// engine frees it at its next Dead().
template <class T>
void markDead(T*& sprite) {
  if (sprite != nullptr)
    sprite->Dead();
  sprite = nullptr;
}

// A picture sprite that shows one whole picture of `pictures`: the menus'
// pictures, or the race pictures for a panel over the race.
class TMenuScreen : public TSprite {
 public:
  TMenuScreen(TOmegaSprite* engine, const TOmegaImageList& pictures, double x, double y, int z,
              const std::string& pictureName, const std::string& name, int alpha, bool visible);
};

// The pointer. It sits exactly on the point the window reports for the mouse,
// in the window and in full screen alike, so what is drawn is what is clicked.
// It follows the pointer of `gui`, which outlives it.
class TCursor : public TSprite {
 public:
  TCursor(TOmegaSprite* engine, const TOmegaImageList& pictures, const TOmegaGUI& gui);
  void Move() override;
  // Takes the GUI's pointer position now, without a step of the animation.
  void FollowPointer();
  int Counter = 1;

 private:
  const TOmegaGUI& gui_;
};

class TLight : public TSprite {
 public:
  TLight(TOmegaSprite* engine, const TOmegaImageList& pictures, double x, double y, int kind);
  void Move() override;
  int Counter = 1;
  int Period = 200;
  int Direction = 1;
};

class TMenuPlanet : public TSprite {
 public:
  TMenuPlanet(TOmegaSprite* engine, const TOmegaImageList& pictures, double centreX, double centreY,
              int kind);
  void Move() override;
  int Counter = 1;
  int Kind = 0;
  double RadiusX = 0.0;
  double RadiusY = 0.0;
  double OrbitAngle = 0.0;
  double OrbitSpeed = 0.0;
};

// Keeps the greeting text running to the left, one character at a time; the
// menu frames write VisibleText in `font`, which outlives it and measures
// its characters. It has no picture of its own.
class TRunningString : public TSprite {
 public:
  TRunningString(TOmegaSprite* engine, std::string text, const TOmegaFont& font);
  void Move() override;
  std::string Text;
  std::string VisibleText;
  char LastChar = ' ';
  int ShiftCount = 0;
  int WideCharWidth = 0;
  int ShiftCharWidth = 0;

 private:
  const TOmegaFont& font_;
};

// The closing words of the greeting: the year, the maker and the title.
extern const char* const CreditLine;
