#pragma once

#include "shell/TrendRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

class DynamicChart;
class CDynamicTrendData;

// The chart points of one label: every element showing that label adds into it.
struct CTrendDataSum {
    std::unique_ptr<HostAddress> m_Host;
    std::string m_Label;
    int m_SeriesIndex = 0;
    bool m_Plotted = false;
    int m_References = 1;
    // The element changes over the replies of the current point, and their cumulative values.
    double m_Accumulated = 0;
    double m_Current = 0;
    int m_Id = 0;
};

// What the series ask of the view that shows them: element labels, the charts and the legend.
class TrendSeriesOwner {
public:
    virtual std::string ElementLabel(int index, const TrendElement& element) = 0;
    // Makes new charts and hands them to the series (SetCharts).
    virtual void RebuildCharts(bool withResponse) = 0;
    virtual void PostSampleCaption() {}
    virtual void AddHostRow(CTrendDataSum&) {}
    virtual void AddSizeRow(CTrendDataSum&, int /*sizeClass*/) {}
    virtual void SetHostRowIcon(CTrendDataSum&) {}
    virtual void RefreshHostRows() {}
    virtual void RefreshSizeRows() {}
    virtual void ResetRows() {}
    virtual void RefreshIcons() {}

protected:
    ~TrendSeriesOwner() = default;
};

// Turns the document's trend elements into chart points: a ring of samples per element, one sum
// and one series per label, the largest talkers plotted, packet-size classes, and decimation that
// keeps the main chart at or below kMaxChartPoints by halving the time resolution.
class TrendSeries {
public:
    static constexpr int kSizeClasses = 10;
    static constexpr int kMaxChartPoints = 1800;
    static constexpr int64_t kMaxReplyPeriods = int64_t(1) << 20;
    static const std::array<const char*, kSizeClasses> kSizeLabels;

    TrendSeries(TrendRecord& trend, TrendSeriesOwner& owner);
    ~TrendSeries();

    void SetCharts(DynamicChart* main, DynamicChart* response);
    void SetMaxSeries(int count) { m_MaxSeries = count; }
    int GetMaxSeries() const { return m_MaxSeries; }
    // The size-class sums and their legend rows; once, before the first update.
    void CreateSizeSums();

    // One live reply: the update, then a rebuild and replay when it asks for one or when far more
    // series are plotted than the maximum.
    void OnTrendReply();
    bool UpdateTrend(bool replay, int step);
    // A reply that covers several update periods counts as that many updates, its counts shared
    // out evenly over them. Those older than the chart's window are not run: they would leave it
    // at once.
    bool UpdateTrendOver(std::uint32_t periods);
    void BuildSeries(bool deferred);
    bool CompressTrend();
    void SelectTopSeries();
    void ReplayTrend();
    void RebuildTrend();
    // Forgets every sum and starts the legend over; the series go with the next charts.
    void DeleteSums();
    // Name type, isolation, data type, view type or chart style changed.
    void RefreshTrend();
    void ResetCounts() { m_PlottedCount = m_TakenIn = 0; }
    void SetBuilt(bool built) { m_Built = built; }

    int GetSeriesCount() const;
    int GetPlottedCount() const { return m_PlottedCount; }
    const std::vector<std::unique_ptr<CTrendDataSum>>& GetSums() const { return m_Sums; }
    const std::array<CTrendDataSum, kSizeClasses>& GetSizeSums() const { return m_SizeSums; }
    CTrendDataSum* FindLabel(const std::string& label) const;
    // The series of a group of the main chart, null when there is none.
    CDynamicTrendData* GetSeries(int index) const;
    // Red in the low byte.
    static unsigned PaletteColour(int index);

private:
    CTrendDataSum* AddElementSeries(const std::string& label, TrendElement& element, bool deferred);
    CTrendDataSum* FindSum(const std::string& label, TrendElement& element);
    // FindSum for element `index`; a replay or a shared-out reply finds each element's sum at its
    // first step and keeps it for the others, which would otherwise format and look up every label
    // once a step.
    CTrendDataSum* SumOf(std::size_t index, TrendElement& element, bool cached);
    bool TrimSamples(TrendElement& element);
    void CreateSeries(int index, unsigned colour, unsigned groupFill);
    void TakeSizes(const TrendElement& element, const TrafficCounters& value,
                   const TrafficCounters& cumulative);
    void TakeLiveSample(TrendElement& element, bool keep, bool& silent);
    bool IsIsolating() const { return m_Trend.m_ViewFlags[0]; }
    // So many series are plotted that the next reply rebuilds the chart with the largest.
    bool IsPastRebuild() const { return m_PlottedCount > m_MaxSeries + 4; }

    TrendRecord& m_Trend;
    TrendSeriesOwner& m_Owner;
    DynamicChart* m_Chart = nullptr;
    DynamicChart* m_Response = nullptr;
    std::unordered_map<std::string, CTrendDataSum*> m_ByLabel;
    // The sums of the elements found in the replay or shared-out reply under way, by element; empty
    // for one not found yet.
    std::vector<std::optional<CTrendDataSum*>> m_ReplaySums;
    std::vector<std::unique_ptr<CTrendDataSum>> m_Sums;
    std::array<CTrendDataSum, kSizeClasses> m_SizeSums;
    int m_NextId = 0;
    int m_PlottedCount = 0;
    std::size_t m_TakenIn = 0;
    int m_UpdateCounter = 0;
    bool m_Built = false;
    // A reply shared out over several updates is under way; the step run is not its last.
    bool m_Sharing = false;
    bool m_SharedStep = false;
    int m_MaxSeries = 100;
};

} // namespace vq
