// The desktop program with a fault of the test's choosing, for the end-to-end tests of start-up's
// exit statuses: the first word names the fault, the rest is the program's command line. Every
// window it shows is told on stderr ("shown: <title>: <text>"), so a test knows what the user saw.
#include "displays/DisplayDocuments.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowRecord.h"
#include "platform/gui/WindowWidget.h"
#include "shell/COstrelixApp.h"
#include "shell/DesktopMain.h"

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vq::COstrelixApp;

// Tells of each window as it first shows.
class ShownWindows : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isWindow()) return false;
        std::string title = widget->windowTitle().toStdString();
        std::string text;
        if (auto* window = dynamic_cast<vq::WindowWidget*>(widget)) {
            char caption[256] = {};
            vq::GetWindowText(window->Window(), caption, sizeof caption);
            title = caption;
            // A message box tells its text too.
            if (const vq::HWND label = vq::GetDlgItem(window->Window(), vq::kMessageBoxTextId)) {
                char message[1024] = {};
                vq::GetWindowText(label, message, sizeof message);
                text = message;
            }
        }
        std::fprintf(stderr, "shown: %s: %s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        return false;
    }
};

std::unique_ptr<COstrelixApp> MakeApplication(const std::string& fault) {
    ShownWindows* watcher = new ShownWindows;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
    if (fault == "probe") {
        return std::make_unique<COstrelixApp>([](std::string& reason) {
            reason = "the database engine was taken away for the test";
            return false;
        });
    }
    auto app = std::make_unique<COstrelixApp>();
    if (fault == "clipboard") app->SetClipboardRegistrar([](const char*) { return vq::UINT(0); });
    return app;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq_desktop_faults none|probe|clipboard [vorquel's arguments]\n");
        return 2;
    }
    const std::string fault = argv[1];
    vq::RegisterDisplayDocuments();
    std::vector<char*> rest{argv[0]};
    for (int i = 2; i < argc; ++i)
        rest.push_back(argv[i]);
    rest.push_back(nullptr);
    return vq::DesktopMain(int(rest.size() - 1), rest.data(), [fault] { return MakeApplication(fault); });
}
