// The program body: the application, the main form, and the message loop
// until the form closes. The game takes no command-line arguments.
#include <cstdio>
#include <exception>

#include "app/form.h"

int main() {
  try {
    TApplication application(false);
    application.Title = "Vantorix";
    TForm1 form(application, TFormOptions{});
    try {
      form.FormCreate();
    } catch (const TFatalStartupError& error) {
      application.ShowError(error.what());
      return 1;
    } catch (const std::exception& error) {
      // A damaged settings file: the window opens with what was set so far.
      application.ShowError(error.what());
    }
    if (!form.OmegaScreen1.Initialized())
      return 1;
    form.FormShow();
    application.Run(form);
    form.FormDestroy();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Vantorix: %s\n", error.what());
    return 1;
  }
}
