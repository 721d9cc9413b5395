#pragma once

#include "platform/time/FileTime.h"
#include "platform/time/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace vq::test {

// The file time of a local date and time (the tests run in Europe/Berlin).
inline std::uint64_t LocalTicks(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    std::int64_t seconds = 0;
    EXPECT_TRUE(UnixSecondsFromLocal(local, seconds)) << "no local time " << year << '-' << month << '-' << day;
    return UnixEpochTicks + std::uint64_t(seconds) * TicksPerSecond;
}

} // namespace vq::test
