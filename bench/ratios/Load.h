#pragma once
// A loaded run: busy-loop processes beside a section (VESK_BENCH_LOAD), so its rows are
// printed at load as well as quiet. They are the bench's own children and inherit its
// CPU affinity, so a taskset in force holds them to the same cores.
#include <QProcess>

#include <memory>
#include <vector>

namespace RatioBench {

// VESK_BENCH_LOAD, bounded to twice the cores the bench may use; 0 when unset.
int loadWanted();

// `count` busy loops, started at once and ended with this.
class Load {
public:
    explicit Load(int count);
    ~Load();
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_busy;
};

// A busy loop's own process (`--busy`): spins until killed, its parent goes, or an
// hour has passed, whichever comes first.
int busyLoop();

}  // namespace RatioBench
