#include "shell/DesktopMain.h"

#include "platform/classlib/Wnd.h"
#include "platform/gui/TerminationSignals.h"
#include "runtime/EngineGlobals.h"
#include "shell/COstrelixApp.h"
#include "shell/DesktopOptions.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace vq {

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Qt would abort without a platform to show windows on; the program says so and ends instead.
bool ChoosePlatform() {
    if (IsSet("QT_QPA_PLATFORM")) return true;
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return false;
    // Under Wayland the program's windows go through the X server the compositor runs.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

} // namespace

int RunDesktopApplication(COstrelixApp& app, const DesktopOptions& options) {
    bool closeAsked = false;
    // A second signal gives up the history's writing of what was counted, which the close waits for.
    TerminationSignals watcher(
        [&app, &closeAsked] {
            if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
                app.m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
            else
                closeAsked = true;
        },
        [&app] { app.GiveUpHistoryWriting(); });
    app.SetDesktopOptions(options);
    if (!app.InitInstance()) return app.ExitInstance();
    // A signal that came while no main window existed closes the one start-up made.
    if (closeAsked && app.m_pMainWnd) app.m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
    return app.Run();
}

int DesktopMain(int argc, char** argv, const ApplicationMaker& makeApplication) {
    // Before any thread exists, so that every thread leaves the two signals to the GUI loop.
    TerminationSignals::Block();
    const DesktopOptions options = ParseDesktopOptions(argc, argv);
    if (options.help) {
        std::fputs(DesktopUsage().c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "vorquel: %s\n%s", options.error.c_str(), DesktopUsage().c_str());
        return DesktopOptions::kUsage;
    }
    if (!ChoosePlatform()) {
        std::fprintf(stderr, "vorquel: no display to show windows on: set DISPLAY or WAYLAND_DISPLAY (or "
                             "QT_QPA_PLATFORM, for example offscreen)\n");
        return DesktopOptions::kNoDisplay;
    }
    // Qt takes none of the program's words for its own options.
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    // The engine's state lives and dies inside the run, never among the program's statics.
    ScopedEngineGlobals engine;
    const std::unique_ptr<COstrelixApp> app =
        makeApplication ? makeApplication() : std::make_unique<COstrelixApp>();
    return RunDesktopApplication(*app, options);
}

} // namespace vq
