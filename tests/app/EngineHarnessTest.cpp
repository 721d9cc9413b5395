#include "app/EngineHarness.h"

#include "platform/net/FakeResolver.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace vq {
namespace {

// The engine asks the current resolver for the names of the addresses it meets, unless told not to.
TEST(EngineHarnessTest, NoDnsAsksForNoNameWhileTheDefaultDoes) {
    auto resolver = std::make_shared<net::FakeResolver>();
    const net::ScopedResolver scoped(resolver);
    // A held look-up stays counted however soon the run ends after asking.
    resolver->Hold();
    for (const bool noDns : {true, false}) {
        const test::TempDir folder;
        EngineOptions options;
        options.replay = test::TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap";
        // A new configuration is a copy of the template, which lies beside the program, not the test.
        options.config = folder.File("c.vqd");
        std::filesystem::copy_file(test::TestPath("VQ_CONFIG_TEMPLATE"), options.config);
        options.history = folder.File("h.vqh");
        options.noNameLookups = noDns;
        ASSERT_EQ(EngineHarness(options).Run(), 0) << "no-dns " << noDns;
        if (noDns)
            EXPECT_EQ(resolver->HostCalls(), 0);
        else
            EXPECT_TRUE(resolver->WaitUntilHeld(1));
    }
    resolver->Release();
}

} // namespace
} // namespace vq
