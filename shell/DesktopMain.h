#pragma once

#include <functional>
#include <memory>

namespace vq {

class COstrelixApp;
struct DesktopOptions;

// Makes the application object once the display is up; the program's own unless a test program
// brings one with faults of its choosing.
using ApplicationMaker = std::function<std::unique_ptr<COstrelixApp>()>;

// The desktop program: its command line, its display, the application object and its loop;
// answers the process's exit status.
int DesktopMain(int argc, char** argv, const ApplicationMaker& makeApplication = {});

// Runs an application object from start-up to its end on the GUI thread, with SIGINT and SIGTERM
// closing it; answers its exit code. Start-up failures that end the process do not return.
int RunDesktopApplication(COstrelixApp& app, const DesktopOptions& options);

} // namespace vq
