// Loading a settings tree from an INI file: the time per child should stay the same from a few
// hundred children to several thousand, since the file is read once per load.
#include "toolkit/frames/TkPTNStrategyProfile.h"
#include "toolkit/frames/TkPersistentTreeNode.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vq {
namespace {

// A workspace file whose root holds `children` children of two values each.
std::string WriteTree(int children) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vq-settings-bench-" + std::to_string(::getpid()) + ".wsp"))
                                 .string();
    std::ofstream out(path, std::ios::trunc);
    out << "[Root]\nversion=1\n";
    for (int i = 1; i <= children; ++i)
        out << "ptn_Child" << i << "=Child-" << i << "\n";
    for (int i = 1; i <= children; ++i)
        out << "[Root.Child-" << i << "]\nwidth=" << i << "\nvisible=True\n";
    return path;
}

void BM_LoadChildren(benchmark::State& state) {
    const int children = int(state.range(0));
    const std::string path = WriteTree(children);
    TkPTNStrategyProfile store(path);
    for (auto _ : state) {
        TkPersistentTreeNode root;
        root.Create("Root", nullptr);
        benchmark::DoNotOptimize(root.Load(&store));
    }
    state.SetItemsProcessed(state.iterations() * children);
    std::remove(path.c_str());
}

BENCHMARK(BM_LoadChildren)->RangeMultiplier(2)->Range(500, 8000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vq

BENCHMARK_MAIN();
