// A flood of text lines into a text box from another thread while the
// user-interface thread runs a 20 ms panel timer, on the Qt run-time
// (offscreen unless a display is chosen). Prints the lines lost, the timer's
// lateness (median, 99th percentile) and the memory growth once the text
// box is full.
//
//   bench_ui [SECONDS] [LINES_PER_SECOND]      defaults 10 and 10000
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/qt/qt_user_interface.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panels.h"

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Each flood line carries its number, so the kept text shows any gap.
std::string Line(long number)
{
    return "RX 0x101 8 01 02 03 04 05 06 07 08 line " + std::to_string(number) + "\n";
}

// Counts the flood lines in the text that are missing or out of order
// among those the box still keeps (the newest kTextBoxDefaultMaxLines).
long LinesLost(const std::string& text, long written)
{
    long expected = std::max(0L, written - kTextBoxDefaultMaxLines);
    long lost = 0;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const size_t mark = text.rfind(" line ", end);
        if (mark == std::string::npos || mark < start)
            continue;  // a line of the filling before the flood
        const long number = std::strtol(text.c_str() + mark + 6, nullptr, 10);
        if (number != expected)
            lost += std::abs(number - expected);
        expected = number + 1;
    }
    return lost + (written - expected);
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const long perSecond = argc > 2 ? std::atol(argv[2]) : 10000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    UseQtUserInterface(argc, argv, DedidPanelResources());
    const int main = LoadPanel(0, kPanelResourceFile, CAN_PANEL);
    DisplayPanel(main);

    // Full before measuring: from here on the box drops a line for each it takes.
    std::string filling;
    for (int i = 0; i < kTextBoxDefaultMaxLines; ++i)
        filling += "filling line before the flood\n";
    SetCtrlVal(main, CAN_PANEL_Info_Out, filling);
    Delay(0.5);
    const double memoryBefore = ResidentMegabytes();

    std::vector<double> lateness;
    Clock::time_point lastTick{};
    BindCtrlCallback("TimerCallback", [&](int, int, int event, void*, int, int) {
        const Clock::time_point now = Clock::now();
        if (event == kEventTimerTick && lastTick != Clock::time_point{})
            lateness.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(now - lastTick).count() - 20.0));
        lastTick = now;
        return 0;
    });
    SetCtrlAttribute(main, CAN_PANEL_TIMER, Attr::interval, 0.02);
    SetCtrlAttribute(main, CAN_PANEL_TIMER, Attr::enabled, 1);

    std::atomic<long> written{0};
    double memoryPeak = memoryBefore;
    std::jthread writer([&] {
        const Clock::time_point start = Clock::now();
        const long total = static_cast<long>(seconds * static_cast<double>(perSecond));
        while (written < total) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const long due = std::min(total, static_cast<long>(elapsed * static_cast<double>(perSecond)));
            for (long n = written; n < due; ++n) {
                SetCtrlVal(main, CAN_PANEL_Info_Out, Line(n));
                ++written;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QuitUserInterface(0);
    });
    double memoryHalfway = 0;
    const long total = static_cast<long>(seconds * static_cast<double>(perSecond));
    BindCtrlCallback("HeartbeatClb", [&](int, int, int, void*, int, int) {
        memoryPeak = std::max(memoryPeak, ResidentMegabytes());
        if (memoryHalfway == 0 && written >= total / 2)
            memoryHalfway = ResidentMegabytes();
        return 0;
    });
    SetCtrlAttribute(main, CAN_PANEL_HEARTBEAT, Attr::interval, 0.5);
    SetCtrlAttribute(main, CAN_PANEL_HEARTBEAT, Attr::enabled, 1);
    RunUserInterface();
    writer.join();
    Delay(0.2);  // the last refresh pass
    const double memoryAfter = ResidentMegabytes();

    std::string text;
    GetCtrlVal(main, CAN_PANEL_Info_Out, &text);
    std::printf("text box flood: %ld lines in %.0f s from another thread (%ld lines/s), box keeps %d lines\n",
                written.load(), seconds, perSecond, kTextBoxDefaultMaxLines);
    std::printf("lines lost:                %ld\n", LinesLost(text, written));
    std::printf("20 ms timer ticks:         %zu (expected about %.0f)\n", lateness.size() + 1, seconds * 50);
    std::printf("timer lateness median:     %.2f ms\n", Percentile(lateness, 0.5));
    std::printf("timer lateness p99:        %.2f ms (goal < 50 ms)\n", Percentile(lateness, 0.99));
    std::printf("memory, box full:          %.1f MB before, %.1f MB after, %.1f MB peak: growth %.1f MB\n",
                memoryBefore, memoryAfter, memoryPeak, memoryAfter - memoryBefore);
    std::printf("memory growth, second half: %.1f MB\n", memoryAfter - memoryHalfway);
    UninstallUserInterface();
    return 0;
}
