#include "platform/net/FakeResolver.h"

#include <gtest/gtest.h>
#include <memory>

namespace vq::test {
namespace {

// Live models learn made-up addresses and ask for their names. In a test program that holds them,
// a resolver of the tests answers every look-up ("host not found" unless a test says otherwise),
// never the machine's name server: no test waits on the network or depends on what it answers.
// It stays to the end of the process, since a look-up worker may still ask after the last test.
class OfflineNames : public testing::Environment {
public:
    void SetUp() override { net::Resolver::SetCurrent(std::make_shared<net::FakeResolver>()); }
};

[[maybe_unused]] const testing::Environment* const kOfflineNames =
    testing::AddGlobalTestEnvironment(new OfflineNames);

} // namespace
} // namespace vq::test
