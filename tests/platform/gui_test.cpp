/*
 * Exercises the GUI layer directly, with no window. Pages are stacked in the order they are added,
 * the later one in front, and a modal page shuts out every other page. Buttons click when press
 * and release both land on them, edits take typed text only while focused, and a page's focus
 * order lets keys move between and activate controls. Sliders map a pointer position to the
 * nearest level and report only changes. Several tests free a page from inside its own handler or
 * mid-drag and check that nothing reaches it afterwards.
 */
#include "platform/gui.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct GuiFixture : ::testing::Test {
  // Makes a 50 x 20 button at (left, top) whose click bumps the caller's counter, so the counter
  // must outlive the button.
  TOmegaButton* button(TOmegaGUIList* page, int left, int top, int* clicks) {
    TOmegaButton* b = page->AddButton();
    b->Left = left;
    b->Top = top;
    b->Width = 50;
    b->Height = 20;
    b->OnClick = [clicks] { ++*clicks; };
    return b;
  }
  TOmegaGUI gui;
};

}  // namespace

// The button spans x 100 to 150 and y 100 to 120, so (110, 110) and (120, 115) both lie on it.
TEST_F(GuiFixture, AClickFiresOnReleaseOverTheSameButton) {
  int clicks = 0;
  button(gui.AddPage("GUI2"), 100, 100, &clicks);
  gui.MouseDown(110, 110);
  EXPECT_EQ(clicks, 0) << "pressing alone does nothing";
  gui.MouseUp(120, 115);
  EXPECT_EQ(clicks, 1);

  gui.MouseDown(110, 110);
  // (300, 300) is off the button, so a press on it followed by a release elsewhere must not click.
  gui.MouseUp(300, 300);
  EXPECT_EQ(clicks, 1) << "released elsewhere";

  gui.MouseDown(300, 300);
  gui.MouseUp(110, 110);
  EXPECT_EQ(clicks, 1) << "pressed elsewhere";
}

TEST_F(GuiFixture, HiddenButtonsAreNotClickable) {
  int clicks = 0;
  TOmegaButton* b = button(gui.AddPage("GUI2"), 100, 100, &clicks);
  b->Visible = false;
  gui.MouseDown(110, 110);
  gui.MouseUp(110, 110);
  EXPECT_EQ(clicks, 0);
}

// Both buttons cover the same spot; the page added later lies in front and alone takes the click.
TEST_F(GuiFixture, TheFrontPageTakesTheClick) {
  int back = 0;
  int front = 0;
  button(gui.AddPage("back"), 100, 100, &back);
  button(gui.AddPage("front"), 100, 100, &front);
  gui.MouseDown(110, 110);
  gui.MouseUp(110, 110);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 0);
}

// The handler frees the page while its click is still being handled, so the GUI must not touch the
// page or button afterwards; the second click then lands on nothing.
TEST_F(GuiFixture, AHandlerMayFreeItsOwnPage) {
  int clicks = 0;
  TOmegaGUIList* page = gui.AddPage("GUI2");
  TOmegaButton* b = button(page, 0, 0, &clicks);
  b->OnClick = [&] {
    ++clicks;
    gui.FreePage(page);
  };
  gui.MouseDown(5, 5);
  gui.MouseUp(5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(gui.PageCount(), 0);
  gui.MouseDown(5, 5);
  gui.MouseUp(5, 5);
  EXPECT_EQ(clicks, 1);
}

// The edit sits at (0, 0), so a click at (5, 5) focuses it; freeing the page must clear the focus,
// or TextInput would reach the freed edit.
TEST_F(GuiFixture, FreeingAPageForgetsItsFocusedEdit) {
  TOmegaGUIList* page = gui.AddPage("GUI2");
  TOmegaEdit* edit = page->AddEdit();
  edit->Width = 100;
  edit->Height = 20;
  edit->AllowedChars = "abc";
  gui.MouseDown(5, 5);
  gui.MouseUp(5, 5);
  EXPECT_EQ(gui.FocusedEdit(), edit);
  gui.FreePage(page);
  EXPECT_EQ(gui.FocusedEdit(), nullptr);
  EXPECT_FALSE(gui.TextInput("a"));
}

TEST_F(GuiFixture, EditTakesTypedTextOnlyOnceClicked) {
  TOmegaEdit* edit = gui.AddPage("GUI2")->AddEdit();
  edit->Left = 10;
  edit->Top = 10;
  edit->Width = 100;
  edit->Height = 20;
  edit->MaxLength = 5;
  edit->AllowedChars = "abcdefgh ";
  // Before any click the edit is not focused, so typed text is refused and the call returns false.
  EXPECT_FALSE(gui.TextInput("a"));
  EXPECT_EQ(edit->Text, "");

  // The press alone focuses the edit; no release is needed for typing to start.
  gui.MouseDown(20, 20);
  EXPECT_TRUE(edit->Focused);
  struct Case {
    const char* typed;
    const char* text;
  };
  const Case cases[] = {
      {"ab", "ab"},       {"X", "ab"},     // outside the character set
      {"\xC3\xA9", "ab"},                  // not a printable ASCII character
      {"c d", "abc d"},   {"e", "abc d"},  // a sixth character is too many
  };
  edit->CaretPos = 0;
  for (const Case& c : cases) {
    // The caret is moved to the end before each case so typed text appends: "ab" then "c d" gives
    // five characters, and a sixth is refused by MaxLength 5.
    edit->CaretPos = static_cast<int>(edit->Text.size());
    gui.TextInput(c.typed);
    EXPECT_EQ(edit->Text, c.text) << "after typing " << c.typed;
  }
  gui.ClearFocus(edit);
  EXPECT_FALSE(edit->Focused);
  EXPECT_FALSE(gui.TextInput("a"));
}

// DeleteKey removes the character after the caret: caret 1 in "abc" takes the 'b', leaving "ac";
// caret 3 equals the length, so nothing follows it.
TEST_F(GuiFixture, DeleteRemovesTheCharacterAtTheCaretOnly) {
  TOmegaEdit* edit = gui.AddPage("GUI2")->AddEdit();
  edit->Width = 100;
  edit->Height = 20;
  edit->Text = "abc";
  gui.SetFocus(edit);
  edit->CaretPos = 3;
  gui.DeleteKey();
  EXPECT_EQ(edit->Text, "abc") << "a caret past the end deletes nothing";
  edit->CaretPos = 1;
  gui.DeleteKey();
  EXPECT_EQ(edit->Text, "ac");
}

// A modal page takes the mouse and the keyboard alone, even when a page added
// later lies over it; freeing it gives them back.
TEST_F(GuiFixture, AModalPageAloneTakesInputUntilItIsFreed) {
  int below = 0;
  int modal = 0;
  int later = 0;
  button(gui.AddPage("screen"), 100, 100, &below);
  TOmegaEdit* edit = gui.AddPage("name")->AddEdit();
  edit->Left = 300;
  edit->Top = 300;
  edit->Width = 100;
  edit->Height = 20;
  edit->AllowedChars = "abc";
  gui.SetFocus(edit);
  edit->Type("ab", nullptr);
  // The caret is left at 0, so after the modal page is freed "c" goes in front and the text
  // becomes "cab".
  edit->CaretPos = 0;
  TOmegaGUIList* message = gui.AddPage("message");
  button(message, 200, 200, &modal);
  gui.SetModal(message);
  button(gui.AddPage("later"), 200, 200, &later);

  // Clicks land on the screen button, on the modal and later buttons at (210, 210), and on the
  // edit; only the modal button may answer.
  gui.MouseDown(110, 110);
  gui.MouseUp(110, 110);
  gui.MouseDown(210, 210);
  gui.MouseUp(210, 210);
  EXPECT_FALSE(gui.TextInput("c"));
  EXPECT_FALSE(gui.DeleteKey());
  gui.MouseDown(310, 310);
  gui.MouseUp(310, 310);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(edit->Text, "ab");

  gui.FreePage(message);
  EXPECT_EQ(gui.Modal(), nullptr);
  EXPECT_TRUE(gui.TextInput("c"));
  EXPECT_EQ(edit->Text, "cab");
  gui.MouseDown(110, 110);
  gui.MouseUp(110, 110);
  EXPECT_EQ(below, 1);
}

namespace {

// A page like the options: a button, a box below it, and a button outside
// the focus order.
struct FocusPage : GuiFixture {
  // The edit sits below the top button at (100, 150); the outside button at (300, 100) is left out
  // of the focus order, and the top button starts focused.
  FocusPage() {
    page = gui.AddPage("GUI2");
    top = button(page, 100, 100, &topClicks);
    edit = page->AddEdit();
    edit->Left = 100;
    edit->Top = 150;
    edit->Width = 100;
    edit->Height = 20;
    edit->AllowedChars = "abc ";
    // Counting the edit's clicks shows whether moving the focus onto it acts as a click.
    edit->OnClick = [this] { ++editClicks; };
    outside = button(page, 300, 100, &outsideClicks);
    page->SetFocusOrder({top, edit}, top);
  }
  TOmegaGUIList* page = nullptr;
  TOmegaButton* top = nullptr;
  TOmegaEdit* edit = nullptr;
  TOmegaButton* outside = nullptr;
  int topClicks = 0;
  int editClicks = 0;
  int outsideClicks = 0;
};

}  // namespace

// Hovering over an edit leaves the focus, while pressing on it takes the focus and the typing;
// hovering over a button of the order takes the focus.
TEST_F(FocusPage, ThePointerMovingOntoAControlOfTheOrderTakesTheFocus) {
  EXPECT_EQ(page->Focused(), top);
  gui.MouseMove(110, 155);
  EXPECT_EQ(page->Focused(), top) << "pointing at a box is not clicking it";
  gui.MouseDown(110, 155);
  EXPECT_EQ(page->Focused(), edit);
  EXPECT_EQ(gui.FocusedEdit(), edit);
  gui.MouseUp(110, 155);
  gui.MouseMove(310, 110);
  EXPECT_EQ(page->Focused(), edit) << "a control outside the order leaves the focus";
  gui.MouseMove(500, 500);
  EXPECT_EQ(page->Focused(), edit) << "and so does empty space";
  gui.MouseMove(120, 105);
  EXPECT_EQ(page->Focused(), top) << "a button of the order takes it";
  // Down moves the focus to the edit while the pointer stays at (120, 105), so the next move to
  // the same point is no movement at all.
  ASSERT_TRUE(gui.MoveFocus(*page, platform::FocusMove::Down));
  gui.MouseMove(120, 105);
  EXPECT_EQ(page->Focused(), edit) << "a pointer that does not move takes nothing";
}

TEST_F(FocusPage, KeysMovingOntoABoxLetItTakeTypingAndMovingAwayStopsIt) {
  // Nothing lies to the right of the top button, so the move fails and the focus stays.
  EXPECT_FALSE(gui.MoveFocus(*page, platform::FocusMove::Right)) << "nothing beside it";
  ASSERT_TRUE(gui.MoveFocus(*page, platform::FocusMove::Down));
  EXPECT_EQ(gui.FocusedEdit(), edit);
  EXPECT_EQ(editClicks, 1) << "as if clicked";
  EXPECT_TRUE(gui.TextInput("ab"));
  EXPECT_EQ(edit->Text, "ab");
  // Down from the last control wraps to the first, and leaving the edit ends its typing.
  ASSERT_TRUE(gui.MoveFocus(*page, platform::FocusMove::Down)) << "round to the top";
  EXPECT_EQ(page->Focused(), top);
  EXPECT_EQ(gui.FocusedEdit(), nullptr);
  EXPECT_FALSE(gui.TextInput("c"));
  EXPECT_EQ(topClicks, 0) << "moving presses nothing";
}

// ActivateFocus clicks the focused button; hiding it, or putting a modal page over the page, makes
// both activating and moving fail without clicking.
TEST_F(FocusPage, TheFocusedControlActsOnlyWhileShownAndOnlyOnATakingPage) {
  EXPECT_TRUE(gui.ActivateFocus(*page));
  EXPECT_EQ(topClicks, 1);
  top->Visible = false;
  EXPECT_FALSE(gui.ActivateFocus(*page));
  top->Visible = true;
  gui.SetModal(gui.AddPage("message"));
  EXPECT_FALSE(gui.ActivateFocus(*page));
  EXPECT_FALSE(gui.MoveFocus(*page, platform::FocusMove::Down));
  EXPECT_EQ(topClicks, 1);
  // The outside button is not in the order, so SetFocused leaves the page with no focused control
  // at all.
  page->SetFocused(outside);
  EXPECT_EQ(page->Focused(), nullptr) << "only a control of the order takes the focus";
}

// As with a clicked button, the page freed by the activated handler must not be touched
// afterwards; PageCount shows it is gone.
TEST_F(FocusPage, AFocusedHandlerMayFreeItsOwnPage) {
  top->OnClick = [this] {
    ++topClicks;
    gui.FreePage(page);
  };
  EXPECT_TRUE(gui.ActivateFocus(*page));
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(gui.PageCount(), 0);
}

namespace {

// A slider of 0 to 10 at (100, 100), 110 x 20: its knob's middle runs from
// x 105 to x 205, 10 pixels a level. Every level it hears is kept.
TOmegaSlider* slider(TOmegaGUIList* page, std::vector<int>* heard) {
  TOmegaSlider* s = page->AddSlider();
  s->Left = 100;
  s->Top = 100;
  s->Width = 110;
  s->Height = 20;
  s->Maximum = 10;
  s->OnChange = [heard](int level) { heard->push_back(level); };
  return s;
}

}  // namespace

TEST_F(GuiFixture, ASliderTakesTheNearestLevelAndTellsOnlyChanges) {
  std::vector<int> heard;
  TOmegaSlider* s = slider(gui.AddPage("GUI2"), &heard);
  // ValueAt rounds to the nearest level and clamps: 109 is 0.4 of a level past 105, so 0; 111 is
  // 0.6, so 1; 400 clamps to 10 and -50 to 0.
  const std::pair<int, int> places[] = {{105, 0}, {90, 0},   {109, 0},  {111, 1},
                                        {155, 5}, {204, 10}, {400, 10}, {-50, 0}};
  for (const auto& [x, level] : places)
    EXPECT_EQ(s->ValueAt(x), level) << x;
  EXPECT_EQ(s->KnobCentre(0), 105);
  EXPECT_EQ(s->KnobCentre(10), 205);
  // SetValue returns true only when the level changes, and OnChange hears only those changes.
  EXPECT_TRUE(s->SetValue(4));
  EXPECT_FALSE(s->SetValue(4));
  // 99 is clamped to 10, a change from 4; setting 10 again then changes nothing.
  EXPECT_TRUE(s->SetValue(99));
  EXPECT_FALSE(s->SetValue(10));
  EXPECT_EQ(heard, (std::vector<int>{4, 10}));
}

// Only a press on the slider drags it; a press elsewhere that passes over
// it does not, nor does the pointer after the release.
TEST_F(GuiFixture, ASliderFollowsThePointerFromItsPressToTheRelease) {
  std::vector<int> heard;
  TOmegaSlider* s = slider(gui.AddPage("GUI2"), &heard);
  // The press at x 50 is left of the slider, which starts at x 100, so moving over the slider
  // drags nothing.
  gui.MouseDown(50, 110);
  gui.MouseMove(155, 110);
  gui.MouseUp(155, 110);
  EXPECT_TRUE(heard.empty());

  // The press at 135 picks level 3; leaving the slider vertically still drags, giving 7; x 900
  // clamps to 10; the release at 115 gives 1; the move after the release is ignored.
  gui.MouseDown(135, 110);
  gui.MouseMove(175, 300);
  gui.MouseMove(900, 110);
  gui.MouseUp(115, 40);
  gui.MouseMove(165, 110);
  EXPECT_EQ(heard, (std::vector<int>{3, 7, 10, 1}));
  EXPECT_EQ(s->Value(), 1);
}

// The keys step only a focused slider that is shown and on a page that takes
// input; on anything else they are left to move the focus.
TEST_F(GuiFixture, StepFocusedStepsOnlyAFocusedSliderThatTakesInput) {
  std::vector<int> heard;
  int clicks = 0;
  TOmegaGUIList* page = gui.AddPage("GUI2");
  TOmegaSlider* s = slider(page, &heard);
  TOmegaButton* b = button(page, 100, 200, &clicks);
  // The button starts focused, so the first step is not the slider's and returns false.
  page->SetFocusOrder({s, b}, b);
  EXPECT_FALSE(gui.StepFocused(*page, 1)) << "a button";
  page->SetFocused(s);
  // Already at 0, a step down changes nothing and reports nothing, yet returns true because the
  // key belongs to the slider.
  EXPECT_TRUE(gui.StepFocused(*page, -1)) << "at 0 already, but still the slider's key";
  EXPECT_TRUE(gui.StepFocused(*page, 3));
  s->Visible = false;
  EXPECT_FALSE(gui.StepFocused(*page, 1));
  s->Visible = true;
  TOmegaGUIList* modal = gui.AddPage("message");
  gui.SetModal(modal);
  EXPECT_FALSE(gui.StepFocused(*page, 1));
  // Under the modal page a press at 195 would mean level 9, but the slider does not take it.
  gui.MouseDown(195, 110);
  gui.MouseUp(195, 110);
  EXPECT_EQ(heard, (std::vector<int>{3})) << "below a modal page it is only shown";
}

// A page freed during a drag takes its slider with it: the pointer moves on
// without it.
TEST_F(GuiFixture, APageFreedDuringADragEndsIt) {
  std::vector<int> heard;
  TOmegaGUIList* page = gui.AddPage("GUI2");
  slider(page, &heard);
  // The press at 145 sets level 4; once the page is freed, the move to 185, which would be level
  // 8, reaches no slider.
  gui.MouseDown(145, 110);
  gui.FreePage(page);
  gui.MouseMove(185, 110);
  gui.MouseUp(185, 110);
  EXPECT_EQ(heard, (std::vector<int>{4}));
}
