#pragma once

// Other work on the machine while a benchmark runs: a second process, forked at the start of main (before any thread
// exists), keeps cores other than the benchmark's own busy with a mix of integer and floating-point work and memory
// streaming over buffers far larger than a core's L2, so that the shared cache and memory bandwidth are loaded too,
// not only the ALUs. Each of its threads is pinned to one core outside the benchmark's affinity. The process ends with
// the benchmark: killed by the guard's destructor, by the kernel if the benchmark dies (PR_SET_PDEATHSIG), or by
// itself once its parent is gone.

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace ondel::bench {

// The machine's load average (1, 5 and 15 minutes) as /proc/loadavg reads, or "?".
inline std::string LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f)
        return "?";
    double a = 0, b = 0, c = 0;
    const int read = std::fscanf(f, "%lf %lf %lf", &a, &b, &c);
    std::fclose(f);
    if (read != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

// "0-3,7,9-10" for a sorted list of cores.
inline std::string CoreList(const std::vector<int>& cores) {
    std::string s;
    for (size_t i = 0; i < cores.size();) {
        size_t j = i;
        while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1)
            ++j;
        if (!s.empty())
            s += ',';
        s += std::to_string(cores[i]);
        if (j > i)
            s += '-' + std::to_string(cores[j]);
        i = j + 1;
    }
    return s.empty() ? "none" : s;
}

// Pins the calling thread to one core.
inline void PinThisThread(int core) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// The cores the process was given at its start, read once (a benchmark may pin its main thread later).
inline const std::vector<int>& OwnCores() {
    static const std::vector<int> cores = [] {
        cpu_set_t own;
        CPU_ZERO(&own);
        std::vector<int> out;
        if (sched_getaffinity(0, sizeof own, &own) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &own))
                    out.push_back(c);
        return out;
    }();
    return cores;
}

class MachineLoad {
public:
    // `cores` threads (−1: one on every online core outside this process's affinity), at most that many.
    explicit MachineLoad(int cores) {
        cpu_set_t own;
        CPU_ZERO(&own);
        if (sched_getaffinity(0, sizeof own, &own) != 0)
            return;
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (int c = 0; c < online && c < CPU_SETSIZE; ++c)
            if (!CPU_ISSET(c, &own) && (cores < 0 || int(_cores.size()) < cores))
                _cores.push_back(c);
        if (_cores.empty())
            return;
        const pid_t parent = getpid();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            _cores.clear();
            return;
        }
        if (child == 0)
            Run(parent, _cores);
        _child = child;
    }
    ~MachineLoad() {
        if (_child <= 0)
            return;
        kill(_child, SIGKILL);
        waitpid(_child, nullptr, 0);
    }
    MachineLoad(const MachineLoad&) = delete;
    MachineLoad& operator=(const MachineLoad&) = delete;

    bool Running() const { return _child > 0; }
    const std::vector<int>& Cores() const { return _cores; }
    // One line for a benchmark's header.
    std::string Describe() const {
        if (!Running())
            return "load: none";
        return "load: " + std::to_string(_cores.size()) + " busy threads in process " + std::to_string(_child) + " on cores " +
               CoreList(_cores);
    }

private:
    // The load process: never returns.
    [[noreturn]] static void Run(pid_t parent, const std::vector<int>& cores) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        std::vector<std::thread> threads;
        for (const int core : cores)
            threads.emplace_back([core, parent] { Work(core, parent); });
        for (auto& t : threads)
            t.join();
        _exit(0);
    }

    // One core's share: rounds of a streaming read-modify-write over a slice of 64 MB, scattered loads across all
    // of it (a hash table's look-ups), and a stretch of arithmetic, each round a few milliseconds.
    static void Work(int core, pid_t parent) {
        PinThisThread(core);
        constexpr size_t Words = size_t(64) << 20 >> 3;
        constexpr size_t Slice = size_t(1) << 20 >> 3;   // 1 MB streamed a round
        std::vector<std::uint64_t> buffer(Words);
        for (size_t i = 0; i < Words; ++i)
            buffer[i] = i * 0x9E3779B97F4A7C15ull;
        std::uint64_t state = 0x243F6A8885A308D3ull ^ std::uint64_t(core);
        double x = 1.0 + core, acc = 0;
        volatile std::uint64_t sink = 0;
        for (size_t round = 0;; ++round) {
            if (getppid() != parent)
                _exit(0);
            // Streaming: read, mix and write back 1 MB.
            std::uint64_t* const s = buffer.data() + (round * Slice) % Words;
            std::uint64_t sum = 0;
            for (size_t i = 0; i < Slice; ++i) {
                sum += s[i];
                s[i] = s[i] * 3 + sum;
            }
            // Scattered loads: dependent look-ups over the whole buffer.
            std::uint64_t at = sum;
            for (int i = 0; i < 20000; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                at = buffer[(at ^ state) % Words] + i;
            }
            // Integer and floating-point work on registers.
            for (int i = 0; i < 200000; ++i) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                x = std::fma(x, 1.0000001, double(state >> 40) * 1e-12);
                acc += std::sqrt(x);
            }
            sink = sink + at + sum + std::uint64_t(acc);
        }
    }

    std::vector<int> _cores;
    pid_t _child = -1;
};

// The load a benchmark's environment asks for: ONDEL_BENCH_LOAD=N (N busy cores outside the benchmark's own) or
// =all (every other core); unset or 0: none.
inline int RequestedLoad() {
    const char* v = std::getenv("ONDEL_BENCH_LOAD");
    if (!v || !*v)
        return 0;
    if (std::strcmp(v, "all") == 0)
        return -1;
    return std::max(0, std::atoi(v));
}

}  // namespace ondel::bench
