#include "platform/gui.h"

#include <gtest/gtest.h>

namespace {

struct GuiFixture : ::testing::Test {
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

TEST_F(GuiFixture, AClickFiresOnReleaseOverTheSameButton) {
  int clicks = 0;
  button(gui.AddPage("GUI2"), 100, 100, &clicks);
  gui.MouseDown(110, 110);
  EXPECT_EQ(clicks, 0) << "pressing alone does nothing";
  gui.MouseUp(120, 115);
  EXPECT_EQ(clicks, 1);

  gui.MouseDown(110, 110);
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
  EXPECT_FALSE(gui.TextInput("a"));
  EXPECT_EQ(edit->Text, "");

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
    edit->CaretPos = static_cast<int>(edit->Text.size());
    gui.TextInput(c.typed);
    EXPECT_EQ(edit->Text, c.text) << "after typing " << c.typed;
  }
  gui.ClearFocus(edit);
  EXPECT_FALSE(edit->Focused);
  EXPECT_FALSE(gui.TextInput("a"));
}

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
  edit->CaretPos = 0;
  TOmegaGUIList* message = gui.AddPage("message");
  button(message, 200, 200, &modal);
  gui.SetModal(message);
  button(gui.AddPage("later"), 200, 200, &later);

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
