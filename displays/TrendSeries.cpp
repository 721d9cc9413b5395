/*
 * Turns trend elements into chart series, one per label or one per packet-size class. A live reply
 * goes through UpdateTrendOver to UpdateTrend, which takes in new elements, stores their changes
 * in sample rings, adds them into the sums and shifts finished points into the chart. When an
 * update asks for it, the sums and charts are made anew and the rings are replayed into them.
 * Rings and chart series must keep the same point count, so both are halved together. The owner
 * supplies labels, charts and legend rows.
 */
#include "displays/TrendSeries.h"

#include "chart/Chart.h"
#include "chart/ChartDataList.h"
#include "displays/CDynamicTrendData.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/MacAddress.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vq {

const std::array<const char*, TrendSeries::kSizeClasses> TrendSeries::kSizeLabels = {
    "Total Packets",        "Broadcast Packets",     "Size < 64 bytes",        "Size = 64 bytes ",
    "Size 65 - 127 bytes",  "Size 128 - 255 bytes",  "Size 256 - 511 bytes",   "Size 512 - 1023 bytes",
    "Size 1024 - 1518 bytes", "Size > 1519 bytes"};

namespace {

// Red is the low byte, green the next, blue the third: Rgb(0, 100, 0) is 0x6400.
constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

constexpr std::array<unsigned, 16> kPalette = {
    Rgb(255, 0, 0),   Rgb(0, 0, 255),   Rgb(0, 255, 0),     Rgb(255, 255, 0),
    Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(128, 0, 0),     Rgb(0, 0, 128),
    Rgb(0, 100, 0),   Rgb(128, 128, 0), Rgb(128, 0, 128),   Rgb(0, 128, 128),
    Rgb(255, 255, 255), Rgb(0, 0, 0),   Rgb(128, 128, 128), Rgb(192, 192, 192)};

double Count(const TrafficCounters& statistic, TrafficData::Counter counter) {
    return double(statistic.Get(counter));
}

// The IP address decides when there is one; the MAC address is looked at only for a host without
// an IP. A null host is not a broadcast.
bool IsBroadcast(const HostAddress* host) {
    if (!host) return false;
    if (host->HasIp()) return host->GetIp().GetKind() == 2;
    return host->HasMac() && host->GetMac().GetKind() == 2;
}

// An element's counters as a reply left them: what the reply brought and the cumulative counts
// before it.
struct ReplyShare {
    std::array<int64_t, TrafficCounters::CounterCount> m_Before;
    std::array<int64_t, TrafficCounters::CounterCount> m_Change;
};

// The first `step` of `periods` equal parts of `total`; the parts add up to it exactly.
int64_t PartsUpTo(int64_t total, int64_t step, int64_t periods) {
    // Rounding down the running total, not each part, loses nothing: 10 over 3 periods gives 3, 6
    // and 10, so the parts are 3, 3 and 4. The product is formed in 128 bits because it can exceed
    // 64.
    return int64_t(__int128(total) * step / periods);
}

// An element's counters up to `step` of `periods`. Frames are not divided: the packets are shared
// out evenly and every other counter goes with them, so a host that sent one frame has it in one
// update (and one sample) and not a sliver of its octets in each. Counters without packets are
// shared out evenly themselves.
void ShareUpTo(const ReplyShare& share, int64_t step, int64_t periods,
               std::array<int64_t, TrafficCounters::CounterCount>& upTo) {
    // One packet of 60 octets over 3 periods gives packet totals 0, 0, 1, and therefore octet
    // totals 0, 0, 60: the whole frame lands in the last step.
    const int64_t packets = share.m_Change[TrafficData::Packets];
    const int64_t packetsUpTo = PartsUpTo(packets, step, periods);
    for (std::size_t k = 0; k < upTo.size(); ++k)
        upTo[k] = packets > 0 ? PartsUpTo(share.m_Change[k], packetsUpTo, packets)
                              : PartsUpTo(share.m_Change[k], step, periods);
}

// Counters wrap in 64 bits: done unsigned to stay defined.
int64_t WrapAdd(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) + uint64_t(b));
}

} // namespace

TrendSeries::TrendSeries(TrendRecord& trend, TrendSeriesOwner& owner) : m_Trend(trend), m_Owner(owner) {}

TrendSeries::~TrendSeries() = default;

// Colours repeat after 16 entries: index 17 gets the colour of index 1. The index must not be
// negative.
unsigned TrendSeries::PaletteColour(int index) { return kPalette[std::size_t(index) % kPalette.size()]; }

void TrendSeries::SetCharts(DynamicChart* main, DynamicChart* response) {
    m_Chart = main;
    m_Response = response;
}

void TrendSeries::CreateSizeSums() {
    for (int j = 0; j < kSizeClasses; ++j) {
        CTrendDataSum& sum = m_SizeSums[std::size_t(j)];
        sum.m_Label = kSizeLabels[std::size_t(j)];
        sum.m_Id = j;
        m_Owner.AddSizeRow(sum, j);
    }
}

int TrendSeries::GetSeriesCount() const {
    // The total and broadcast classes have legend rows but no series, which leaves 8 plotted
    // classes.
    if (m_Trend.m_DataType == 2) return kSizeClasses - 2;
    return m_Trend.m_NameType > 4 ? 0 : m_PlottedCount;
}

CTrendDataSum* TrendSeries::FindLabel(const std::string& label) const {
    const auto found = m_ByLabel.find(label);
    return found == m_ByLabel.end() ? nullptr : found->second;
}

CDynamicTrendData* TrendSeries::GetSeries(int index) const {
    // The range is checked first because callers also pass places that have no group in the chart.
    // A group holding another kind of data gives null through the cast.
    if (!m_Chart || index < 0 || index >= m_Chart->GetGroupCount()) return nullptr;
    return dynamic_cast<CDynamicTrendData*>(m_Chart->GetGroup(index, false).GetBufferItem());
}

void TrendSeries::CreateSeries(int index, unsigned colour, unsigned groupFill) {
    if (!m_Chart) return;
    const int points = m_Trend.m_PointCount;
    auto data = std::make_unique<CDynamicTrendData>();
    data->SetCapacity(u32(points));
    // Capacity and interval come from the trend's present resolution; CompressTrend changes both
    // on existing series when it doubles the decimation.
    data->SetPointInterval(m_Trend.m_Decimation * m_Trend.m_UpdateRate);
    data->SetWrap(1);
    data->SetNull(0);
    ChartStyle& style = data->GetStyle();
    const u32 marker = m_Trend.m_ChartStyle == 1 ? 5 : 4;
    // The upper 16 bits of the style word are kept and the lower ones replaced: marker 4 gives
    // 0x424, marker 5 gives 0x524.
    style.styleWord = (style.styleWord & ~0xFFFFu) | marker << 8 | 2u << 4 | 4u;
    style.lineColour = colour;
    style.fillColour = colour;
    style.penWidth = m_Trend.m_ThickLines ? 2 : 1;

    ChartDataList& group = m_Chart->GetGroup(index, true);
    ChartStyle& groupStyle = group.GetStyle();
    groupStyle.styleWord = (groupStyle.styleWord & ~0xF0u) | 2u << 4;
    groupStyle.fillColour = groupFill;
    groupStyle.secondFillColour = colour;
    group.SetDynamic(1);
    // A group carries one series: one made again for the same place replaces the old.
    group.GetItems().clear();
    group.Append(std::move(data));
}

void TrendSeries::DeleteSums() {
    // The replay cache and the label map hold plain pointers into m_Sums, and the owner's rows
    // were made from those sums. All of them are emptied before the sums themselves are destroyed.
    m_ReplaySums.clear();
    m_Owner.ResetRows();
    m_ByLabel.clear();
    m_Sums.clear();
}

void TrendSeries::BuildSeries(bool deferred) {
    // m_Built keeps a trend that has no elements yet from starting over at every update. A
    // deferred build always starts over, and leaves the choice of plotted sums to SelectTopSeries.
    if ((m_TakenIn == 0 && !m_Built) || deferred) {
        // The legend's rows refer to the sums: they go together.
        DeleteSums();
        m_NextId = 0;
        for (CTrendDataSum& sum : m_SizeSums)
            sum.m_Accumulated = sum.m_Current = 0;
        if (m_Trend.m_DataType == 2)
            for (int j = 2; j < kSizeClasses; ++j)
                CreateSeries(j - 2, PaletteColour(j - 2), PaletteColour(j));
        m_Built = true;
        m_Owner.PostSampleCaption();
    }
    std::vector<std::unique_ptr<TrendElement>>& elements = m_Trend.m_Elements;
    // Only elements added since the last call are taken in, so calling this at each live update is
    // cheap. A null result from AddElementSeries means the element joined an existing sum or was
    // left out, and its ring is not touched here.
    for (std::size_t i = m_TakenIn; i < elements.size(); ++i) {
        TrendElement& element = *elements[i];
        if (AddElementSeries(m_Owner.ElementLabel(int(i), element), element, deferred)) TrimSamples(element);
    }
    m_TakenIn = elements.size();
}

CTrendDataSum* TrendSeries::AddElementSeries(const std::string& label, TrendElement& element, bool deferred) {
    if (CTrendDataSum* existing = FindLabel(label)) {
        // Another element already shows this label. It shares that sum, and the reference count
        // tells FindSum later that the sum may not simply be renamed.
        ++existing->m_References;
        return nullptr;
    }
    const bool wanted = !IsIsolating() || label == m_Trend.m_ViewText;
    // A rebuild makes no new sum for an element without cumulative octets unless its sample window
    // still holds some. This is how elements that have fallen silent leave the legend.
    if (deferred && Count(element.m_Cumulative, TrafficData::Octets) <= 0) {
        element.m_Active = element.m_WindowSum > 0;
        if (!element.m_Active) return nullptr;
    }
    auto sum = std::make_unique<CTrendDataSum>();
    sum->m_Id = m_NextId++;
    if (element.m_Host) sum->m_Host = std::make_unique<HostAddress>(*element.m_Host, 2);
    sum->m_Label = label;
    // The element remembers the sum's id here, which lets FindSum recover the sum after the label
    // has changed.
    element.m_Colour = sum->m_Id;
    sum->m_Plotted = !deferred && wanted;
    if (sum->m_Plotted && m_Trend.m_DataType != 2) {
        // The count rises even when no series is made. With a maximum of 100 the 104th plotted sum
        // still gets a series, while the 105th gets none and makes IsPastRebuild true.
        sum->m_SeriesIndex = m_PlottedCount++;
        // Past the rebuild's threshold the next reply plots the largest talkers anew: a burst of new
        // hosts makes no chart places that would go with it.
        if (!IsPastRebuild())
            CreateSeries(sum->m_SeriesIndex, PaletteColour(sum->m_Id), PaletteColour(sum->m_Id));
    }
    // The address stays valid after the move and while m_Sums grows, because the vector holds
    // pointers to the sums and not the sums themselves.
    CTrendDataSum* made = sum.get();
    m_ByLabel.emplace(label, made);
    m_Sums.push_back(std::move(sum));
    m_Owner.AddHostRow(*made);
    return made;
}

// When an element's label has changed, for example from an address to a name, a sum that only it
// uses is renamed in place and so keeps its colour, series and counts. A shared sum stays with the
// other elements and this one gets a new sum.
CTrendDataSum* TrendSeries::FindSum(const std::string& label, TrendElement& element) {
    if (CTrendDataSum* sum = FindLabel(label)) return sum;
    const auto byId = std::find_if(m_Sums.begin(), m_Sums.end(),
                                   [&](const auto& sum) { return sum->m_Id == element.m_Colour; });
    if (byId != m_Sums.end() && (*byId)->m_References == 1) {
        CTrendDataSum& sum = **byId;
        // The map entry must go while the sum still has its old label, which is the key.
        m_ByLabel.erase(sum.m_Label);
        sum.m_Label = label;
        m_ByLabel.emplace(label, &sum);
        return &sum;
    }
    if (byId != m_Sums.end()) --(*byId)->m_References;
    return AddElementSeries(label, element, false);
}

CTrendDataSum* TrendSeries::SumOf(std::size_t index, TrendElement& element, bool cached) {
    // Cached pointers hold only while the sums live and the labels stay, so callers clear the
    // cache before and after a run of steps.
    if (cached && index < m_ReplaySums.size() && m_ReplaySums[index]) return *m_ReplaySums[index];
    CTrendDataSum* sum = FindSum(m_Owner.ElementLabel(int(index), element), element);
    if (cached) {
        if (m_ReplaySums.size() <= index) m_ReplaySums.resize(index + 1);
        m_ReplaySums[index] = sum;
    }
    return sum;
}

// Brings an element's ring to the present point count. A ring that already fits is left alone, one
// from just before a halving is merged, and a fresh or otherwise mismatched one is emptied along
// with its window sum.
bool TrendSeries::TrimSamples(TrendElement& element) {
    const int points = m_Trend.m_PointCount;
    const int k = m_Trend.m_Decimation;
    TrendSampleRing& ring = element.m_Samples;
    const int held = ring.Size();
    if (!element.m_Fresh && held == points) return false;
    // The decimation has already been doubled here, so k / 2 is the one the ring was filled under.
    // With a sample size of 600 and k = 2, a ring of 600 is halved to 300 points.
    if (!element.m_Fresh && k > 1 && held == m_Trend.m_SampleSize / (k / 2) && held >= 2 * points) {
        // Halve the ring: the oldest pairs merge into one sample each, oldest first.
        int oldest = held - 1;
        // A ring of 301 going to 150 points has one sample too many for pairs. The oldest is
        // dropped and its octets leave the window sum; merging the rest does not change that sum.
        if (held % points == 1) element.m_WindowSum -= Count(ring.At(oldest--), TrafficData::Octets);
        // Pair j (from the oldest) is ages oldest - 2j and one less; it becomes age points - 1 - j.
        TrendSampleRing merged;
        merged.Reset(points);
        // With 600 held and 300 points, j = 299 joins ages 1 and 0 into age 0, and j = 0 joins
        // ages 599 and 598 into age 299.
        for (int j = points - 1; j >= 0; --j) {
            const TrafficCounters& later = ring.At(oldest - 2 * j - 1);
            const TrafficCounters& earlier = ring.At(oldest - 2 * j);
            if (TrendSampleRing::IsZero(later) && TrendSampleRing::IsZero(earlier)) continue;
            TrafficCounters& pair = merged.Edit(points - 1 - j);
            pair.Add(earlier);
            pair.Add(later);
        }
        ring = std::move(merged);
        return false;
    }
    ring.Reset(points);
    element.m_WindowSum = 0;
    element.m_Fresh = false;
    return false;
}

void TrendSeries::TakeSizes(const TrendElement& element, const TrafficCounters& value,
                            const TrafficCounters& cumulative) {
    auto take = [&](int j, TrafficData::Counter counter) {
        m_SizeSums[std::size_t(j)].m_Accumulated += Count(value, counter);
        m_SizeSums[std::size_t(j)].m_Current += Count(cumulative, counter);
    };
    take(0, TrafficData::Packets);
    if (IsBroadcast(element.m_Host.get())) take(1, TrafficData::Packets);
    // The counters from Under64 on must stay in the order of the size labels, since class j is
    // found by offset: class 2 reads Under64 itself and class 9 the seventh counter after it.
    for (int j = 2; j < kSizeClasses; ++j)
        take(j, TrafficData::Counter(TrafficData::Under64 + j - 2));
}

void TrendSeries::TakeLiveSample(TrendElement& element, bool keep, bool& silent) {
    // The ring must have its proper size before its oldest sample is read below.
    TrimSamples(element);
    const double octets = Count(element.m_Change, TrafficData::Octets);
    TrendSampleRing& ring = element.m_Samples;
    const bool change = !TrendSampleRing::IsZero(element.m_Change);
    if (keep) {
        // The oldest sample's octets are taken off before Advance, which moves the ages on. The
        // window sum thus stays equal to the octets held in the ring.
        element.m_WindowSum -= Count(ring.At(ring.Size() - 1), TrafficData::Octets);
        ring.Advance();
        if (change) ring.Edit(0).Copy(element.m_Change);
        element.m_WindowSum += octets;
        if (element.m_WindowSum == 0) silent = true;
    } else if (m_Trend.m_Restart > 1) {
        if (change) ring.Edit(0).Add(element.m_Change);
        element.m_WindowSum += octets;
    }
}

bool TrendSeries::UpdateTrend(bool replay, int step) {
    bool keep = true;
    if (!replay) {
        // With a decimation of 4, m_Restart climbs from 1 to 4 over three updates that only
        // accumulate, and the fourth update finishes a point and sets it back to 1. A replay
        // always keeps, since each stored sample stands for a whole point.
        if (m_Trend.m_Restart < m_Trend.m_Decimation) {
            keep = false;
            ++m_Trend.m_Restart;
        } else {
            m_Trend.m_Restart = 1;
        }
    }
    const bool refreshTree = !replay || step == 1;
    if (refreshTree) BuildSeries(false);
    for (CTrendDataSum& sum : m_SizeSums)
        sum.m_Current = 0;
    const TrafficData::Counter mode = m_Trend.m_DataType == 1 ? TrafficData::Octets : TrafficData::Packets;
    const int points = m_Trend.m_PointCount;
    bool silent = false;

    std::vector<std::unique_ptr<TrendElement>>& elements = m_Trend.m_Elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        TrendElement& element = *elements[i];
        // An element joins at its first octets. Once active it is updated even with a zero change,
        // so that its ring moves on in step with the others.
        if (replay ? !element.m_Active
                   : !element.m_Active && Count(element.m_Change, TrafficData::Octets) == 0)
            continue;
        element.m_Active = true;
        CTrendDataSum* sum = SumOf(i, element, replay || m_Sharing);
        if (!replay) {
            TakeLiveSample(element, keep, silent);
            if (sum) {
                sum->m_Accumulated += Count(element.m_Change, mode);
                sum->m_Current += Count(element.m_Cumulative, mode);
            }
            TakeSizes(element, element.m_Change, element.m_Cumulative);
            continue;
        }
        if (element.m_Samples.Size() != points) TrimSamples(element);
        // The replay counts steps down from the point count and reads the ring from its oldest
        // sample: with 5 points, steps 5 to 1 read ages 4 to 0.
        if (step == points) element.m_ReplayAge = points - 1;
        const TrafficCounters& sample = element.m_Samples.At(std::clamp(element.m_ReplayAge, 0, points - 1));
        --element.m_ReplayAge;
        if (sum) {
            sum->m_Accumulated += Count(sample, mode);
            sum->m_Current += Count(element.m_Cumulative, mode);
        }
        TakeSizes(element, sample, element.m_Cumulative);
    }
    // The legend shows the last of the updates a reply is shared out over.
    const bool refreshRows = refreshTree && !m_SharedStep;
    if (refreshRows) m_Owner.RefreshHostRows();

    // Series values are counts per unit of update rate: 300 packets at decimation 2 and rate 5
    // plot as 30. The lower bound of 1 avoids dividing by zero when the rate is not set.
    const double perPoint = double(m_Trend.m_Decimation) * std::max(m_Trend.m_UpdateRate, 1);
    const int groups = m_Chart ? m_Chart->GetGroupCount() : 0;
    for (const auto& sum : m_Sums) {
        // A sum added past the rebuild threshold has a series index but perhaps no group in the
        // chart, hence the check against the group count.
        if (keep && m_Trend.m_DataType != 2 && sum->m_Plotted && sum->m_SeriesIndex < groups)
            if (CDynamicTrendData* series = GetSeries(sum->m_SeriesIndex))
                series->Shift(sum->m_Accumulated / perPoint, true);
        // The cumulative value is summed afresh in each update, so it is cleared once the rows
        // have been refreshed. The accumulated change is cleared only when its point is finished.
        sum->m_Current = 0;
        if (keep) sum->m_Accumulated = 0;
    }
    if (refreshRows) m_Owner.RefreshSizeRows();
    for (int j = 2; j < kSizeClasses; ++j) {
        if (keep && m_Trend.m_DataType == 2)
            if (CDynamicTrendData* series = GetSeries(j - 2))
                series->Shift(m_SizeSums[std::size_t(j)].m_Accumulated / perPoint, true);
    }
    // The classes add up over the replies of one point, as the host sums do.
    if (keep)
        for (CTrendDataSum& sum : m_SizeSums)
            sum.m_Accumulated = 0;
    if (m_Trend.m_HasActiveTest && m_Response && m_Response->GetGroupCount() > 0)
        if (auto* series = dynamic_cast<ChartDynamicData*>(m_Response->GetGroup(0, false).GetBufferItem()))
            series->Shift(double(m_Trend.m_LastTestRoundTrip), true);

    // Only every tenth update gets further, and of those only a live one that finished a point can
    // ask for a rebuild. A silent element asks at once, without trying to compress.
    if (++m_UpdateCounter <= 9) return false;
    m_UpdateCounter = 0;
    if (replay || !keep) return false;
    return silent || CompressTrend();
}

bool TrendSeries::UpdateTrendOver(std::uint32_t periods) {
    if (periods <= 1) return UpdateTrend(false, 0);
    std::vector<std::unique_ptr<TrendElement>>& elements = m_Trend.m_Elements;
    std::vector<ReplyShare> shares(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TrendElement& element = *elements[i];
        ReplyShare& share = shares[i];
        share.m_Change = element.m_Change.m_Counters;
        // Taking the change back off the cumulative count gives the starting value to which each
        // step adds its part.
        for (std::size_t k = 0; k < share.m_Before.size(); ++k)
            share.m_Before[k] = WrapAdd(element.m_Cumulative.m_Counters[k], -share.m_Change[k]);
    }
    // Bounded so that the shares' products stay within 128 bits.
    const int64_t total = std::min<int64_t>(periods, kMaxReplyPeriods);
    const int64_t window = std::max(m_Trend.m_PointCount * m_Trend.m_Decimation, 1);
    bool asked = false;
    // The labels stay for the whole reply: each element's sum is found once.
    m_ReplaySums.clear();
    m_Sharing = true;
    std::array<int64_t, TrafficCounters::CounterCount> upTo{};
    std::array<int64_t, TrafficCounters::CounterCount> before{};
    // With 1000 periods and a window of 600, steps 401 to 1000 are run. The cumulative counts
    // still come out right, because each is worked out from the start and not from the step
    // before.
    for (int64_t step = std::max<int64_t>(total - window, 0) + 1; step <= total; ++step) {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            TrendElement& element = *elements[i];
            const ReplyShare& share = shares[i];
            ShareUpTo(share, step, total, upTo);
            ShareUpTo(share, step - 1, total, before);
            for (std::size_t k = 0; k < share.m_Change.size(); ++k) {
                element.m_Change.m_Counters[k] = upTo[k] - before[k];
                element.m_Cumulative.m_Counters[k] = WrapAdd(share.m_Before[k], upTo[k]);
            }
        }
        m_SharedStep = step < total;
        // The call stands first so that it runs at every step, even after one has asked. The
        // rebuild waits for the caller, as it would delete the sums cached for this loop.
        asked = UpdateTrend(false, 0) || asked;
    }
    m_SharedStep = m_Sharing = false;
    m_ReplaySums.clear();
    return asked;
}

// Halves the number of points once the chart holds too many: 600 points in 4 series make 2400,
// above 1800, so with a sample size of 600 they become 300. The result tells only whether some
// series came out empty, not whether anything was halved.
bool TrendSeries::CompressTrend() {
    const int oldPoints = m_Trend.m_PointCount;
    if (oldPoints * GetSeriesCount() <= kMaxChartPoints || oldPoints <= 10) return false;
    m_Trend.m_Decimation *= 2;
    const int points = std::max(m_Trend.m_SampleSize / m_Trend.m_Decimation, 2);
    m_Trend.m_PointCount = points;
    m_Trend.m_Restart = 1;
    const bool skipFirst = oldPoints % points == 1;
    bool emptySeries = false;
    std::vector<double> kept(std::size_t(points), 0.0);
    for (int g = 0; m_Chart && g < m_Chart->GetGroupCount(); ++g) {
        CDynamicTrendData* series = GetSeries(g);
        if (!series) continue;
        series->SetReadPosition(0);
        if (skipFirst) series->GetValue();
        double total = 0;
        for (double& value : kept) {
            // Series hold rates, so a pair is averaged, whereas TrimSamples adds the counters of a
            // pair. Both agree, because a replay divides by the doubled decimation.
            const double pair = series->GetValue() + series->GetValue();
            total += pair;
            value = pair * 0.5;
        }
        if (total == 0) emptySeries = true;
        series->SetCapacity(u32(points));
        series->SetPointInterval(m_Trend.m_Decimation * m_Trend.m_UpdateRate);
        series->SetWritePosition(0);
        for (const double value : kept)
            series->SetValue(value);
    }
    // This must follow the change of decimation and point count, from which TrimSamples recognises
    // a ring that is to be halved.
    for (const auto& element : m_Trend.m_Elements)
        TrimSamples(*element);
    return emptySeries;
}

// Needs newly made sums, whose m_Current is zero: it serves here as the octets each label has in
// its window. The first replayed update clears it again.
void TrendSeries::SelectTopSeries() {
    if (IsIsolating() || m_Trend.m_DataType == 2) return;
    std::vector<CTrendDataSum*> order;
    for (const auto& sum : m_Sums)
        order.push_back(sum.get());
    if (int(order.size()) > m_MaxSeries) {
        std::vector<std::unique_ptr<TrendElement>>& elements = m_Trend.m_Elements;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // Elements with the same label add into one sum, so labels are ranked and not single
            // elements.
            CTrendDataSum* sum = FindLabel(m_Owner.ElementLabel(int(i), *elements[i]));
            if (!sum) continue;
            elements[i]->m_Samples.ForEachHeld(
                [&](const TrafficCounters& sample) { sum->m_Current += Count(sample, TrafficData::Octets); });
        }
        // Largest first; an equal later one keeps its place behind. Only the plotted places are
        // picked: the order of the others is never read.
        for (std::size_t i = 0; i < order.size() && i < std::size_t(m_MaxSeries); ++i) {
            std::size_t best = i;
            for (std::size_t j = i + 1; j < order.size(); ++j)
                if (order[j]->m_Current > order[best]->m_Current) best = j;
            std::swap(order[i], order[best]);
        }
        m_PlottedCount = m_MaxSeries;
    } else {
        m_PlottedCount = int(order.size());
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        CTrendDataSum& sum = *order[i];
        sum.m_Plotted = int(i) < m_PlottedCount;
        if (!sum.m_Plotted) continue;
        sum.m_SeriesIndex = int(i);
        // The place follows the rank but the colour follows the id.
        CreateSeries(sum.m_SeriesIndex, PaletteColour(sum.m_Id), PaletteColour(sum.m_Id));
        m_Owner.SetHostRowIcon(sum);
    }
    m_Owner.RefreshIcons();
}

void TrendSeries::ReplayTrend() {
    // The series must exist before the replay, which shifts the stored samples into them.
    SelectTopSeries();
    m_ReplaySums.clear();
    for (int n = m_Trend.m_PointCount; n >= 1; --n)
        UpdateTrend(true, n);
    m_ReplaySums.clear();
}

void TrendSeries::RebuildTrend() {
    // The decimation is put back after the owner has made new charts, because the rings are still
    // filled at that resolution.
    const int k = m_Trend.m_Decimation;
    DeleteSums();
    ResetCounts();
    m_Owner.RebuildCharts(true);
    m_TakenIn = 0;
    m_Trend.m_Decimation = k;
    BuildSeries(true);
}

void TrendSeries::RefreshTrend() {
    const int k = m_Trend.m_Decimation;
    DeleteSums();
    ResetCounts();
    for (const auto& element : m_Trend.m_Elements)
        element->m_Colour = -1;
    m_Trend.m_Decimation = k;
    m_Built = false;
    m_Owner.RebuildCharts(true);
    m_TakenIn = 0;
    // An isolated label is plotted directly while the sums are built, since SelectTopSeries does
    // nothing then. Otherwise the build is deferred and the largest are picked at the start of the
    // replay.
    BuildSeries(!IsIsolating());
    ReplayTrend();
}

void TrendSeries::OnTrendReply() {
    const bool asked = UpdateTrendOver(m_Trend.m_ReplyPeriods);
    if (asked || IsPastRebuild()) {
        // The rebuild leaves new charts without history, so the replay has to follow it.
        RebuildTrend();
        ReplayTrend();
    }
}

} // namespace vq
