// Reading and printing the text forms of the MAC, IP and IPX addresses: configured addresses are
// read at start-up and on every settings change, and every new address is printed once.

#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kIpTexts[] = {"10.20.30.40", "192.168.1.255", "1.2.3.4", "224.0.0.251"};
// Besides the regular colon form, these include a run of 13 digits without separators and a first
// group of one digit, so irregular spellings are timed too.
constexpr const char* kMacTexts[] = {"00:1a:2b:3c:4d:5e", "001A2B3C4D5E7", "0-1a-2b-3c-4d-5e",
                                     "ff:ff:ff:ff:ff:ff"};
// The same kind of address with a comma, with a space and without a network part, and a text that
// has no digits.
constexpr const char* kIpxTexts[] = {"0000abcd,001a2b3c4d5e", "001a2b3c4d5e", "12345678 ffffffffffff", "?"};

// One address object is overwritten throughout, so its construction is not timed. DoNotOptimize
// keeps the otherwise unused result from being optimised away. N comes from the array, which makes
// the reported rate one per text and not per pass.
template <class Address, size_t N> void ReadText(benchmark::State& state, const char* const (&texts)[N]) {
    Address address;
    for (auto _ : state)
        for (const char* text : texts)
            benchmark::DoNotOptimize(address.SetText(text, true));
    state.SetItemsProcessed(state.iterations() * int64_t(N));
}

// Stands apart from ReadText because it calls SetNumericText instead of SetText.
void ReadIpText(benchmark::State& state) {
    vq::IpAddress address;
    for (auto _ : state)
        for (const char* text : kIpTexts)
            benchmark::DoNotOptimize(address.SetNumericText(text, true));
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kIpTexts)));
}
BENCHMARK(ReadIpText);

void ReadMacText(benchmark::State& state) {
    ReadText<vq::MacAddress>(state, kMacTexts);
}
BENCHMARK(ReadMacText);

void ReadIpxText(benchmark::State& state) {
    ReadText<vq::IpxAddress>(state, kIpxTexts);
}
BENCHMARK(ReadIpxText);

// The texts are parsed before the timed loop, so just the formatting is measured, including the
// making of the returned text.
template <class Address, size_t N> void PrintText(benchmark::State& state, const char* const (&texts)[N]) {
    std::vector<Address> addresses;
    for (const char* text : texts)
        addresses.emplace_back(text, false);
    for (auto _ : state)
        for (const Address& address : addresses)
            benchmark::DoNotOptimize(address.FormatText());
    state.SetItemsProcessed(state.iterations() * int64_t(N));
}

void PrintIpText(benchmark::State& state) {
    PrintText<vq::IpAddress>(state, kIpTexts);
}
BENCHMARK(PrintIpText);

void PrintMacText(benchmark::State& state) {
    PrintText<vq::MacAddress>(state, kMacTexts);
}
BENCHMARK(PrintMacText);

void PrintIpxText(benchmark::State& state) {
    PrintText<vq::IpxAddress>(state, kIpxTexts);
}
BENCHMARK(PrintIpxText);

} // namespace

BENCHMARK_MAIN();
