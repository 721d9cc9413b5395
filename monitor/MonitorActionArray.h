#pragma once

#include "monitor/MonitorActionElement.h"
#include "monitor/MonitorData.h"
#include "runtime/MemberDescription.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vq {

class Conversation;
class FrameView;
class SelectorIndex;
class Tuple;

// The elements of one action, which it owns.
class MonitorActionArray : public Describable {
    VQ_DECLARE_RUNTIME_CLASS(MonitorActionArray)

public:
    MonitorActionArray();
    ~MonitorActionArray() override;

    // Whether the elements were bound to the selections (fixed) or are made per value seen.
    enum Mode : int32_t { MODE_UNSET = 0, MODE_FIXED = 1, MODE_VARIABLE = 2 };

    // Drops elements by the display: a dynamic array drops whole elements (never below the
    // minimum; elements without a time always), a fixed one lets each element trim its items.
    // Answers how many went.
    int32_t ApplyDisplay(const MonitorDataItemDisplay& display, bool dynamic, const Timestamp& now);
    int32_t CountItems() const;

    void OnConversation(const Conversation& conversation);
    // Every frame of a watched tuple passes here, once per action: inline, so that the action's
    // own OnData reaches the elements without a call of its own.
    void OnData(const FrameView& frame, const Conversation& item) {
        for (auto& element : m_Elements)
            element->OnData(frame, item);
    }
    void Evaluate();
    void Reset();
    void SetCapacity(double capacity);
    void SetEvaluation(const ActionEvaluation& evaluation);

    // Gives the element the next index and its selector, and appends it.
    MonitorActionElement& Add(std::unique_ptr<MonitorActionElement> element, Tuple* tuple, int copyMode);
    // The first element whose selector agrees with the tuple on the selector's own key bits: looked
    // up for the elements made per value seen, which a scan grows by one a host.
    MonitorActionElement* FindBySelector(const Tuple& tuple) const;
    void DeleteAll();

    std::size_t GetSize() const { return m_Elements.size(); }
    MonitorActionElement& Get(std::size_t index) const { return *m_Elements[index]; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    static const char* ModeName(int32_t mode);

    // The mode and the size, then each element after its index; nothing follows the last element.
    std::string DescribeMembers(uint32_t flags, int depth, bool trailingSeparator) const override;

    static MemberTable Members();

protected:
    MemberTable DescribedMembers() const override { return Members(); }

private:
    void Reindex();
    void BuildIndex() const;
    MonitorActionElement* ScanBySelector(const Tuple& tuple) const;
    // Takes the element out of the index before it goes.
    bool Forget(const std::unique_ptr<MonitorActionElement>& element);

    int32_t m_Mode = MODE_UNSET;
    std::vector<std::unique_ptr<MonitorActionElement>> m_Elements;
    // Made at the first look-up and kept in step from then on; after the elements, so that it lets
    // go of their hosts first.
    mutable std::unique_ptr<SelectorIndex> m_Index;
    mutable uint64_t m_NextOrder = 0;
};

} // namespace vq
