/*
 * Builds the row of browse buttons that the track and car choices share, and draws one named menu
 * picture. Each button is added at its starting place and given a slide toward its target, and the
 * focus order is set once all four exist.
 */
#include "app/screen_context.h"

#include "platform/gui.h"
#include "platform/image_list.h"

std::array<TOmegaButton*, 4> buildBrowseButtons(
    const TMenuContext& menu, const std::array<std::function<void()>, 4>& handlers) {
  struct Button {
    const char* picture;
    int left;
    int top;
    int target;
  };
  // Each button starts at `left` and slides left 20 pixels a frame to `target`. All four travel
  // 400 pixels, for example next from 997 to 597, so they arrive together after 20 steps.
  static const Button places[4] = {{"bc_next", 997, 503, 597},
                                   {"bc_prev", 918, 503, 518},
                                   {"b_back2", 807, 503, 407},
                                   {"bc_race", 1049, 505, 649}};
  std::array<TOmegaButton*, 4> buttons{};
  for (std::size_t i = 0; i < 4; ++i) {
    buttons[i] = menu.Menu.AddMenuButton(static_cast<int>(i), menu.Pictures, places[i].picture,
                                         places[i].left, places[i].top, handlers[i]);
    menu.Menu.AddSlide(buttons[i]->Left, places[i].target, 20);
  }
  // Left to right along the row.
  menu.Menu.SetMenuFocus({buttons[2], buttons[1], buttons[0], buttons[3]}, buttons[3]);
  return buttons;
}

void drawMenuPicture(const TOmegaImageList& pictures, const std::string& name, int x, int y,
                     int frame, int alpha) {
  // A name with no picture in the list draws nothing.
  if (const TOmegaImage* picture = pictures.Find(name)) {
    TDrawParams params;
    params.Alpha = alpha;
    picture->Draw(frame, static_cast<float>(x), static_cast<float>(y), params);
  }
}
