// A small top-level window for the Xvfb driver's own tests: it paints a fixed pattern, saves its
// own image on request, writes each mouse press and key it receives to its output, and ends with
// status 0 on the desktop's close request and on SIGTERM. With --after, its Nth press of a button
// or key makes it crash (abort), hang (its main loop stops) or exit with status 0.
// Usage: vq_probe_window TITLE [--screenshot FILE] [--after N crash|hang|exit]

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

class ProbeWindow : public QWidget {
public:
    void FailAfter(int presses, const QString& how) {
        m_FailAfter = presses;
        m_Failure = how;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        // A band of stripes along the top, where a frame keeps its tool bars.
        static const QColor stripes[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int x = 0; x < width(); x += 8) painter.fillRect(x, 0, 8, 24, stripes[(x / 8) % 4]);
    }
    void mousePressEvent(QMouseEvent* event) override {
        std::printf("press %d %d %d\n", static_cast<int>(event->button()), event->position().toPoint().x(),
                    event->position().toPoint().y());
        std::fflush(stdout);
        Counted();
    }
    void keyPressEvent(QKeyEvent* event) override {
        std::printf("key %s\n", QKeySequence(event->keyCombination()).toString().toUtf8().constData());
        std::fflush(stdout);
        Counted();
    }

private:
    void Counted() {
        if (++m_Presses != m_FailAfter) return;
        if (m_Failure == "crash") std::abort();
        if (m_Failure == "hang")
            for (;;) pause();
        if (m_Failure == "exit") QApplication::quit();
    }

    int m_Presses = 0;
    int m_FailAfter = 0;
    QString m_Failure;
};

// SIGTERM, blocked before Qt starts its threads, is read from a signalfd on the main loop and ends
// the program as a close does.
sigset_t BlockTerminate() {
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
    return terminate;
}

void QuitOnTerminate(QApplication& application, const sigset_t& terminate) {
    const int fd = signalfd(-1, &terminate, SFD_CLOEXEC);
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] { QApplication::quit(); });
}

} // namespace

int main(int argc, char** argv) {
    const sigset_t terminate = BlockTerminate();
    QApplication application(argc, argv);
    QuitOnTerminate(application, terminate);
    const QStringList words = QApplication::arguments();
    ProbeWindow window;
    window.setWindowTitle(words.value(1, "Probe"));
    window.resize(400, 300);
    const int after = words.indexOf("--after");
    if (after > 0 && after + 2 < words.size()) window.FailAfter(words[after + 1].toInt(), words[after + 2]);
    window.show();
    const int screenshot = words.indexOf("--screenshot");
    if (screenshot > 0 && screenshot + 1 < words.size()) {
        const QString file = words[screenshot + 1];
        QTimer::singleShot(0, &window, [&window, file] {
            window.grab().save(file);
            std::printf("saved\n");
            std::fflush(stdout);
        });
    }
    return QApplication::exec();
}
