// The program body: the command line, then the application, the main form,
// and the message loop until the form closes.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/form.h"
#include "platform/developer_settings.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  const TCommandLineAnswer answer = answerCommandLine(arguments, VANTORIX_VERSION);
  if (!answer.Play) {
    std::fputs(answer.Output.c_str(), stdout);
    std::fputs(answer.Error.c_str(), stderr);
    return answer.ExitStatus;
  }
  try {
    TApplication application(false);
    application.Title = "Vantorix";
    TFormOptions options;
    options.Autopilot = platform::autopilotRequested();
    TForm1 form(application, options);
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
    application.Run(form, [&form] { form.FormDestroy(); });
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Vantorix: %s\n", error.what());
    return 1;
  }
}
