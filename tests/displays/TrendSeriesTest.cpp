#include "chart/Chart.h"
#include "chart/ChartDataList.h"
#include "displays/CDynamicTrendData.h"
#include "displays/TrendSeries.h"
#include "displays/TrendTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace vq {
namespace {

// Stands in for the trend view: labels by element index and makes the charts the series fill.
class ChartOwner : public TrendSeriesOwner {
public:
    virtual ~ChartOwner() = default;
    std::string ElementLabel(int index, const TrendElement&) override {
        return std::size_t(index) < labels.size() ? labels[std::size_t(index)] : "???";
    }
    void RebuildCharts(bool) override {
        chart = std::make_unique<DynamicChart>();
        ++rebuilds;
        if (series) {
            series->SetBuilt(false);
            series->SetCharts(chart.get(), nullptr);
            series->ResetCounts();
        }
    }

    std::vector<std::string> labels;
    std::unique_ptr<DynamicChart> chart;
    TrendSeries* series = nullptr;
    int rebuilds = 0;
};

// A trend record, its series and a chart, as a trend view holds them.
struct Pipeline {
    Pipeline(int sampleSize, std::vector<std::string> labels, int dataType = 1) { Start(sampleSize, std::move(labels), dataType); }

    void Start(int sampleSize, std::vector<std::string> labels, int dataType = 1) {
        trend.m_SampleSize = sampleSize;
        trend.m_UpdateRate = 10;
        trend.m_DataType = dataType;
        trend.m_ViewType = 1;
        trend.SetSampleWindow(sampleSize);
        trend.m_Restart = 1;
        owner.labels = std::move(labels);
        owner.series = &series;
        owner.RebuildCharts(true);
        owner.rebuilds = 0;
        series.CreateSizeSums();
        series.BuildSeries(false);
    }

    // One live reply in which element i sends octets[i] (as many packets, one per 64 bytes) over
    // `periods` update periods.
    void Reply(const std::vector<std::int64_t>& octets, std::uint32_t periods = 1) {
        trend.m_ReplyPeriods = periods;
        while (trend.m_Elements.size() < octets.size())
            trend.m_Elements.push_back(std::make_unique<TrendElement>());
        for (std::size_t i = 0; i < octets.size(); ++i) {
            TrendElement& element = *trend.m_Elements[i];
            element.m_Change.Reset();
            element.m_Change.m_Counters[TrafficData::Octets] = octets[i];
            element.m_Change.m_Counters[TrafficData::Packets] = octets[i] / 64;
            element.m_Change.m_Counters[TrafficData::Size64] = octets[i] / 64;
            element.m_Cumulative.m_Counters[TrafficData::Octets] += octets[i];
            element.m_Cumulative.m_Counters[TrafficData::Packets] += octets[i] / 64;
        }
        series.OnTrendReply();
    }

    std::vector<double> Points(int group) {
        CDynamicTrendData* data = series.GetSeries(group);
        std::vector<double> points;
        for (int i = 0; data && i < data->GetCapacity(); ++i)
            points.push_back(data->PeekElement(u32(i)));
        return points;
    }

    std::set<std::string> PlottedLabels() const {
        std::set<std::string> plotted;
        for (const auto& sum : series.GetSums())
            if (sum->m_Plotted) plotted.insert(sum->m_Label);
        return plotted;
    }

    TrendRecord trend;
    ChartOwner owner;
    TrendSeries series{trend, owner};
};

double SampleOctets(const TrendElement& element) {
    double octets = 0;
    element.m_Samples.ForEachHeld(
        [&](const TrafficCounters& sample) { octets += double(sample.Get(TrafficData::Octets)); });
    return octets;
}

TEST(TrendSeriesTest, SampleSizeGivesPointsAndSeriesOnTheChart) {
    struct Case {
        int sampleSize, decimation, points;
    };
    for (const Case c : {Case{360, 1, 360}, Case{901, 2, 450}, Case{1, 1, 2}, Case{1800, 2, 900}, Case{1801, 3, 600}}) {
        SCOPED_TRACE(c.sampleSize);
        Pipeline p(c.sampleSize, {"a"});
        p.Reply({100});
        EXPECT_EQ(p.trend.m_Decimation, c.decimation);
        EXPECT_EQ(p.trend.m_PointCount, c.points);
        CDynamicTrendData* data = p.series.GetSeries(0);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetCapacity(), c.points);
        EXPECT_EQ(data->GetSpan(), c.points * c.decimation * 10);
        EXPECT_EQ(p.trend.m_Elements[0]->m_Samples.Size(), c.points);
        // A point is written once k replies are in.
        EXPECT_DOUBLE_EQ(data->PeekElement(u32(c.points - 1)), c.decimation == 1 ? 10.0 : 0.0);
    }
}

// Six series of 360 points pass 1800: the tenth reply halves the resolution, each new point the
// average of two old ones; with an odd point count the oldest is dropped.
TEST(TrendSeriesTest, TenthReplyHalvesTheSeries) {
    for (const int sampleSize : {360, 361}) {
        SCOPED_TRACE(sampleSize);
        Pipeline p(sampleSize, {"a", "b", "c", "d", "e", "f"});
        std::vector<std::vector<double>> before(6, std::vector<double>(std::size_t(sampleSize), 0.0));
        for (int reply = 1; reply <= 10; ++reply) {
            std::vector<std::int64_t> octets;
            for (std::size_t i = 0; i < 6; ++i) {
                octets.push_back(100 * std::int64_t(i + 1) + 10 * reply);
                before[i].erase(before[i].begin());
                before[i].push_back(double(octets.back()) / 10);
            }
            p.Reply(octets);
            if (reply < 10) {
                ASSERT_EQ(p.trend.m_Decimation, 1);
            }
        }
        EXPECT_EQ(p.trend.m_Decimation, 2);
        EXPECT_EQ(p.trend.m_PointCount, 180);
        EXPECT_EQ(p.owner.rebuilds, 0);
        const std::size_t skip = sampleSize % 180 == 1 ? 1 : 0;
        for (int g = 0; g < 6; ++g) {
            const std::vector<double> points = p.Points(g);
            const std::vector<double>& old = before[std::size_t(g)];
            ASSERT_EQ(points.size(), 180u);
            for (std::size_t j = 0; j < 180; ++j)
                ASSERT_DOUBLE_EQ(points[j], (old[skip + 2 * j] + old[skip + 2 * j + 1]) / 2) << g << " " << j;
            EXPECT_EQ(p.series.GetSeries(g)->GetSpan(), 3600);
        }
        for (const auto& element : p.trend.m_Elements) {
            EXPECT_EQ(element->m_Samples.Size(), 180);
            EXPECT_DOUBLE_EQ(SampleOctets(*element), element->m_WindowSum);
        }
    }
}

// A host whose whole window is empty at a tenth reply asks for a rebuild, which leaves it out.
TEST(TrendSeriesTest, SilentHostAtTenthReplyRebuilds) {
    struct Case {
        std::int64_t secondHost;
        int rebuilds;
    };
    for (const Case c : {Case{0, 1}, Case{50, 0}}) {
        SCOPED_TRACE(c.secondHost);
        Pipeline p(360, {"busy", "quiet"});
        for (int reply = 1; reply <= 9; ++reply)
            p.Reply({1000, c.secondHost});
        EXPECT_EQ(p.owner.rebuilds, 0);
        p.Reply({1000, c.secondHost});
        EXPECT_EQ(p.owner.rebuilds, c.rebuilds);
        EXPECT_EQ(p.series.FindLabel("quiet") != nullptr, c.rebuilds == 0);
        ASSERT_NE(p.series.FindLabel("busy"), nullptr);
        // Replayed from the samples: the last ten points are the busy host's rate.
        const std::vector<double> points = p.Points(p.series.FindLabel("busy")->m_SeriesIndex);
        ASSERT_EQ(points.size(), 360u);
        EXPECT_DOUBLE_EQ(points[349], 0.0);
        for (std::size_t j = 350; j < 360; ++j)
            EXPECT_DOUBLE_EQ(points[j], 100.0) << j;
    }
}

// Up to four series over the maximum are kept; the next one rebuilds with the largest talkers.
TEST(TrendSeriesTest, SeventeenthHostKeepsTheTwelveLargest) {
    std::vector<std::string> labels;
    std::vector<std::int64_t> octets;
    for (int i = 0; i < 17; ++i) {
        labels.push_back("host" + std::to_string(i));
        // Interleaved so that creation order is not size order.
        octets.push_back(i % 2 ? 1000 + 10 * i : 2000 + 10 * i);
    }
    Pipeline p(360, labels);
    p.series.SetMaxSeries(12);
    p.Reply(std::vector<std::int64_t>(octets.begin(), octets.begin() + 16));
    EXPECT_EQ(p.series.GetPlottedCount(), 16);
    EXPECT_EQ(p.owner.rebuilds, 0);
    p.Reply(octets);
    EXPECT_EQ(p.owner.rebuilds, 1);
    EXPECT_EQ(p.series.GetPlottedCount(), 12);
    EXPECT_EQ(p.owner.chart->GetGroupCount(), 12);

    std::vector<int> bySize(17);
    for (int i = 0; i < 17; ++i)
        bySize[std::size_t(i)] = i;
    // Window octets: both replies' samples (the 17th host has only the second).
    auto window = [&](int i) { return octets[std::size_t(i)] * (i < 16 ? 2 : 1); };
    std::sort(bySize.begin(), bySize.end(), [&](int a, int b) { return window(a) > window(b); });
    std::set<std::string> largest;
    for (int n = 0; n < 12; ++n)
        largest.insert(labels[std::size_t(bySize[std::size_t(n)])]);
    EXPECT_EQ(p.PlottedLabels(), largest);
    const CTrendDataSum* top = p.series.FindLabel(labels[std::size_t(bySize[0])]);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_SeriesIndex, 0);
    EXPECT_DOUBLE_EQ(p.Points(0).back(), double(octets[std::size_t(bySize[0])]) / 10);
}

TEST(TrendSeriesTest, ElementsWithOneLabelShareOneSeries) {
    Pipeline p(360, {"Bytes", "Bytes", "other"});
    p.Reply({100, 300, 50});
    ASSERT_EQ(p.series.GetSums().size(), 2u);
    const CTrendDataSum* shared = p.series.FindLabel("Bytes");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_References, 2);
    EXPECT_EQ(p.owner.chart->GetGroupCount(), 2);
    EXPECT_DOUBLE_EQ(p.Points(shared->m_SeriesIndex).back(), 40.0);
    EXPECT_DOUBLE_EQ(p.Points(p.series.FindLabel("other")->m_SeriesIndex).back(), 5.0);
    EXPECT_EQ(p.series.GetSeries(0)->GetStyle().lineColour, TrendSeries::PaletteColour(0));
    EXPECT_EQ(p.series.GetSeries(1)->GetStyle().lineColour, TrendSeries::PaletteColour(1));
}

// A reply over three update periods (the display had not read the update before, so the next ones
// waited) is three updates with its frames shared out evenly: the chart and the samples are those
// of three replies of a third each. A reply over more periods than the chart holds fills it with
// its last shares, each as large as the others. Frames are not divided: a host's one frame lands in
// one update, whole.
TEST(TrendSeriesTest, AReplyOverSeveralPeriodsIsSharedOutOverAsManyUpdates) {
    Pipeline shared(360, {"a", "b"});
    shared.Reply({640, 64});
    shared.Reply({1000, 0}, 3);
    Pipeline single(360, {"a", "b"});
    for (const std::int64_t octets : {640, 333, 333, 334})
        single.Reply({octets, octets == 640 ? 64 : 0});
    EXPECT_EQ(shared.Points(0), single.Points(0));
    EXPECT_EQ(shared.Points(1), single.Points(1));
    for (std::size_t e = 0; e < 2; ++e) {
        const TrendElement& element = *shared.trend.m_Elements[e];
        EXPECT_EQ(SampleOctets(element), SampleOctets(*single.trend.m_Elements[e]));
        EXPECT_EQ(element.m_Cumulative.Get(TrafficData::Octets), e == 0 ? 1640 : 64);
        EXPECT_EQ(element.m_Cumulative.Get(TrafficData::Packets), e == 0 ? 25 : 1);
    }

    // 100 frames of 64 octets over 25 periods: 4 frames in each.
    Pipeline overflowing(10, {"a"});
    overflowing.Reply({6400}, 25);
    const std::vector<double> points = overflowing.Points(0);
    ASSERT_EQ(points.size(), 10u);
    for (const double point : points)
        EXPECT_DOUBLE_EQ(point, 256.0 / 10);
    EXPECT_EQ(SampleOctets(*overflowing.trend.m_Elements[0]), 2560);

    Pipeline oneFrame(10, {"a"});
    oneFrame.Reply({64}, 5);
    std::vector<double> expected(10, 0.0);
    expected.back() = 6.4;
    EXPECT_EQ(oneFrame.Points(0), expected);
    int held = 0;
    oneFrame.trend.m_Elements[0]->m_Samples.ForEachHeld([&](const TrafficCounters&) { ++held; });
    EXPECT_EQ(held, 1);
}

// A series reads as its whole window of points but holds memory for them only from its first point
// that is not zero until that point, and any later one, has left the window.
TEST(TrendSeriesTest, ASeriesHoldsItsPointsOnlyWhileOneInTheWindowIsNotZero) {
    CDynamicTrendData data;
    data.SetCapacity(4);
    data.SetPointInterval(10);
    data.SetWrap(1);
    auto points = [&] {
        std::vector<double> read;
        data.ResetReadPosition();
        for (int i = 0; i < data.GetCapacity(); ++i)
            read.push_back(data.GetValue());
        return read;
    };
    EXPECT_FALSE(data.HoldsPoints());
    EXPECT_EQ(data.GetCapacity(), 4);
    data.Shift(0, true);
    EXPECT_FALSE(data.HoldsPoints());
    EXPECT_EQ(points(), (std::vector<double>{0, 0, 0, 0}));
    data.SetReadPosition(1);
    EXPECT_EQ(data.GetAnnotationText(0), "30");

    data.Shift(5, true);
    EXPECT_TRUE(data.HoldsPoints());
    EXPECT_EQ(points(), (std::vector<double>{0, 0, 0, 5}));
    for (int i = 0; i < 3; ++i)
        data.Shift(0, true);
    EXPECT_TRUE(data.HoldsPoints());
    EXPECT_EQ(points(), (std::vector<double>{5, 0, 0, 0}));
    data.Shift(0, true);
    EXPECT_FALSE(data.HoldsPoints());
    EXPECT_EQ(points(), (std::vector<double>{0, 0, 0, 0}));

    // Written in place, as a halving rewrites a series: zeros alone reserve nothing.
    data.SetWritePosition(0);
    for (const double value : {0.0, 0.0, 7.0, 0.0})
        data.SetValue(value);
    EXPECT_TRUE(data.HoldsPoints());
    EXPECT_EQ(points(), (std::vector<double>{0, 0, 7, 0}));
    data.SetWritePosition(0);
    for (int i = 0; i < 4; ++i)
        data.SetValue(0);
    EXPECT_FALSE(data.HoldsPoints());
}

// On the chart: a host's series gets its points with its first sample and gives them back once its
// samples have left the window, while a busy host's series keeps them; a host that never sent in
// the window holds none.
TEST(TrendSeriesTest, AHostsSeriesHoldsPointsOnlyWhileItsSamplesAreInTheWindow) {
    Pipeline p(10, {"busy", "once", "late"});
    p.Reply({1000, 500, 0});
    auto series = [&](const char* label) {
        const CTrendDataSum* sum = p.series.FindLabel(label);
        return sum && sum->m_Plotted ? p.series.GetSeries(sum->m_SeriesIndex) : nullptr;
    };
    ASSERT_NE(series("busy"), nullptr);
    ASSERT_NE(series("once"), nullptr);
    ASSERT_NE(series("late"), nullptr);
    EXPECT_TRUE(series("busy")->HoldsPoints());
    EXPECT_TRUE(series("once")->HoldsPoints());
    EXPECT_FALSE(series("late")->HoldsPoints());
    EXPECT_EQ(p.Points(p.series.FindLabel("late")->m_SeriesIndex), std::vector<double>(10, 0.0));

    for (int reply = 0; reply < 10; ++reply)
        p.Reply({1000, 0, 0});
    ASSERT_NE(series("busy"), nullptr);
    EXPECT_TRUE(series("busy")->HoldsPoints());
    ASSERT_NE(series("once"), nullptr);
    EXPECT_FALSE(series("once")->HoldsPoints());
    EXPECT_EQ(p.Points(p.series.FindLabel("once")->m_SeriesIndex), std::vector<double>(10, 0.0));
    p.Reply({1000, 0, 300});
    ASSERT_NE(series("late"), nullptr);
    EXPECT_TRUE(series("late")->HoldsPoints());
    EXPECT_DOUBLE_EQ(p.Points(p.series.FindLabel("late")->m_SeriesIndex).back(), 30.0);
}

TEST(TrendSeriesTest, SizeClassesAreTheSeriesOfDataTypeTwo) {
    Pipeline p(360, {"a", "b"}, 2);
    p.Reply({640, 1280});
    EXPECT_EQ(p.series.GetSeriesCount(), 8);
    ASSERT_EQ(p.owner.chart->GetGroupCount(), 8);
    // 10 + 20 frames of 64 bytes over 10 seconds.
    EXPECT_DOUBLE_EQ(p.Points(TrafficData::Size64 - TrafficData::Under64).back(), 3.0);
    EXPECT_DOUBLE_EQ(p.Points(0).back(), 0.0);
    EXPECT_EQ(p.series.GetSeries(1)->GetStyle().lineColour, TrendSeries::PaletteColour(1));
}

TEST(TrendTextsTest, CaptionsPointAgesAndDomainSummaries) {
    const std::pair<int, const char*> captions[] = {{10, "Last 10(seconds)"},
                                                   {90, "Last 1:30 (m:ss)"},
                                                   {600, "Last 10:00(mm:ss)"},
                                                   {3600, "Last 1:00:00(h:mm:ss)"},
                                                   {36000, "Last 10:00:00(hh:mm:ss)"}};
    for (const auto& [seconds, text] : captions)
        EXPECT_EQ(FormatSampleCaption(seconds), text);

    struct Age {
        int points, interval, readPosition;
        const char* text;
    };
    for (const Age a : {Age{59, 1, 0, "59"}, Age{60, 1, 0, "1:00"}, Age{60, 1, 59, "0:01"},
                        Age{360, 10, 0, "1:00:00"}, Age{360, 10, 359, "0:00:10"}, Age{60, 10, 0, "10:00"},
                        Age{3600, 10, 0, "10:00:00"}}) {
        CDynamicTrendData data;
        data.SetCapacity(u32(a.points));
        data.SetPointInterval(a.interval);
        data.SetReadPosition(u32(a.readPosition));
        EXPECT_EQ(data.GetAnnotationText(0), a.text) << a.points << "x" << a.interval;
    }

    struct Domain {
        const char* name;
        const char* summary;
    };
    for (const Domain d : {Domain{"www.example.com", "example.com"}, Domain{"host.example.co.uk", "example.co.uk"},
                           Domain{"example.com", "example.com"}, Domain{"example.co.uk", "example.co.uk"},
                           Domain{"host.example.de", "host.example.de"}, Domain{"10.0.0.1", "10.0.0.1"}})
        EXPECT_EQ(DomainSummary(d.name, "10.0.0.1"), d.summary) << d.name;
}

// The ring holds few samples apart and many as a plain ring; either way it reads as a plain ring of
// the same writes would, through advances that drop the oldest samples and a change of form midway.
TEST(TrendSeriesTest, ASampleRingReadsAsAPlainRingWhetherItHoldsFewSamplesOrMany) {
    for (const int points : {2, 7, 40}) {
        // A quiet series writes one step in eight, so a ring of 40 keeps its samples apart throughout.
        for (const bool busy : {false, true}) {
            TrendSampleRing ring;
            ring.Reset(points);
            std::vector<int64_t> plain(std::size_t(points), 0); // by age
            uint32_t seed = 12345;
            auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
            for (int step = 0; step < 400; ++step) {
                if (step % 2 == 0) {
                    ring.Advance();
                    plain.insert(plain.begin(), 0);
                    plain.pop_back();
                }
                if (busy || next() % 8 == 0) {
                    const int age = int(next() % uint32_t(points));
                    const int64_t octets = int64_t(next() % 1000) + 1;
                    ring.Edit(age).m_Counters[TrafficCounters::Octets] += octets;
                    plain[std::size_t(age)] += octets;
                }
                int64_t held = 0;
                ring.ForEachHeld(
                    [&](const TrafficCounters& sample) { held += sample.Get(TrafficCounters::Octets); });
                int64_t total = 0;
                for (int age = 0; age < points; ++age) {
                    ASSERT_EQ(ring.At(age).Get(TrafficCounters::Octets), plain[std::size_t(age)])
                        << points << " points, busy " << busy << ", step " << step << ", age " << age;
                    total += plain[std::size_t(age)];
                }
                ASSERT_EQ(held, total) << points << " points, busy " << busy << ", step " << step;
            }
        }
    }
}

} // namespace
} // namespace vq
