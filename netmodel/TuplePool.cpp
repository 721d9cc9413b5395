/*
 * Finds or makes the tuple of each captured frame's stream: the fields are gathered first, then a
 * similar tuple is searched for, and a new one is filed and offered to the action pools when there
 * is none. Reference sessions begun while gathering wait for that tuple, so FieldsForFrame must be
 * followed by FindOrAddForFields or AbandonFrame. The session map knows a tuple by a number
 * derived from its rank, so removing, reranking and emptying must each keep the map in step. The
 * integrity check notes where each index holds each tuple, and the dump prints those notes.
 */
#include "netmodel/TuplePool.h"

#include "netmodel/FrameView.h"
#include "netmodel/IntegrityText.h"
#include "netmodel/ModelFull.h"
#include "netmodel/TupleOfferSink.h"
#include "platform/core/Format.h"
#include "runtime/GlobalState.h"

#include <new>
#include <unordered_map>

namespace vq {

namespace {

// In the order of the index numbers, as CheckIntegrity picks the name by number.
constexpr const char* IndexTexts[TAOPool::IndexCount] = {
    "SOURCE",    "DESTINATION", "INTERFACE",    "DATALINK",    "NETWORK",
    "TRANSPORT", "SESSION",     "PRESENTATION", "APPLICATION", "REF_SESSION"};

bool Fail(std::string text) {
    IntegrityText() = std::move(text);
    return false;
}

} // namespace

TuplePool::TuplePool(uint8_t live, TupleOfferSink* offers) : m_Live(live), m_Offers(offers) {}

// Emptied here because, once the base destructor runs, OnRemoving and Discard no longer reach this
// class and the session map is gone.
TuplePool::~TuplePool() {
    Reset();
}

Tuple::Fields TuplePool::FieldsForFrame(const FrameView& frame, uint16_t interfaceNumber) {
    Tuple::Fields fields;
    fields[FieldInterface] = interfaceNumber;
    // A layer's value is its offset from FieldDataLink, so the layers of FrameView must keep the
    // order of the tuple fields.
    for (int layer = FrameView::DataLink; layer < FrameView::LayerCount; ++layer)
        fields[size_t(FieldDataLink + layer)] = frame.GetProtocolId(FrameView::Layer(layer));
    try {
        fields[FieldReferenceSession] = m_ReferenceSessions.Compute(frame);
    } catch (...) {
        // No tuple will come for this frame, so sessions it began must not be left waiting.
        m_ReferenceSessions.Abandon();
        throw;
    }
    return fields;
}

Tuple* TuplePool::FindOrAddForFields(HostAddress* source, HostAddress* destination,
                                     const Tuple::Fields& fields, const FoundEarlier& earlier) {
    Tuple* tuple = nullptr;
    try {
        if (TAO* found = StillFound(earlier, source, destination, fields)
                             ? earlier.tuple
                             : FindSimilarFields(source, destination, fields)) {
            // A known stream can still begin a session, so a found tuple is tied as well as a new
            // one.
            m_ReferenceSessions.Tie(found->GetTuple(), NumberOf(*found));
            return found->GetTuple();
        }
        // Thrown inside the try, so that the frame's waiting sessions are abandoned too.
        if (!m_TakingNew) throw ModelFull();
        auto made = std::make_unique<LiveTuple>(source, destination, fields);
        // Until Add returns, the unique_ptr owns the tuple and frees it on a throw; after the
        // release, the non-null pointer tells the catch to take it out of the pool again.
        Add(made.get());
        tuple = made.release();
        m_ReferenceSessions.Tie(tuple, NumberOf(*tuple));
    } catch (...) {
        // Nothing of a failed frame stays: the frame's new hosts may go with it, so its new tuple
        // must, and so must the reference sessions it began.
        if (tuple != nullptr) Remove(tuple);
        m_ReferenceSessions.Abandon();
        throw;
    }
    // Outside the try: the tuple is filed and tied by now, and trouble in offering it does not
    // remove it.
    Offer(*tuple);
    return tuple;
}

// Hosts are compared by pointer, not by content. A default FoundEarlier has a null tuple and so
// leads to a search.
bool TuplePool::StillFound(const FoundEarlier& earlier, const HostAddress* source,
                           const HostAddress* destination, const Tuple::Fields& fields) const {
    // The stamp first: a tuple removed since moved it, and is not to be read.
    return earlier.tuple != nullptr && earlier.finderStamp == GetOwnAnswerStamp() &&
           earlier.tuple->GetSource() == source && earlier.tuple->GetDestination() == destination &&
           earlier.tuple->GetFields() == fields;
}

void TuplePool::Offer(Tuple& tuple) {
    if (m_Offers == nullptr) return;
    try {
        m_Offers->AttachTuple(tuple);
    } catch (const std::bad_alloc&) {
        // The tuple is filed already; the actions that missed it see it at their next install.
    }
}

// A key without a tuple gives a default tuple, not null.
std::unique_ptr<TAO> TuplePool::NewTAO(const TAO& key) {
    const Tuple* tuple = key.GetTuple();
    if (tuple == nullptr) return std::make_unique<Tuple>(uint8_t(0));
    return std::make_unique<Tuple>(*tuple, NullCopy, uint8_t(0));
}

void TuplePool::Reset() {
    // The sessions go first: every tuple leaves, and untying them one by one would only empty the
    // map a look-up at a time.
    m_ReferenceSessions.Clear();
    Clear();
}

void TuplePool::OnRemoving(TAO& tao) {
    m_ReferenceSessions.Untie(tao.GetTuple(), NumberOf(tao));
    // A later tuple at the same address would otherwise show the marks of the one that left.
    if (!m_CheckMarks.empty()) m_CheckMarks.erase(tao.GetTuple());
}

// Hands the map the old numbers in list order: with m_FirstOrder 10, tuples of rank 10, 12 and 15
// give 0, 2 and 5. NumberOf reads m_FirstOrder, so it may be set to 0 only after the numbers are
// collected.
void TuplePool::OnReranking() {
    std::vector<uint32_t> earlier;
    earlier.reserve(m_List.size());
    for (const TAO* tao : m_List)
        earlier.push_back(NumberOf(*tao));
    m_ReferenceSessions.Renumber(earlier);
    m_FirstOrder = 0;
}

void TuplePool::Discard(const std::vector<TAO*>& leaving) {
    TAOPool::Discard(leaving);
    // Every tuple has left, each untied on its way: numbering starts again at the next rank.
    m_ReferenceSessions.ForgetNumbers();
    // If the next rank is 500, the next tuple filed gets number 500 - 500 = 0.
    m_FirstOrder = GetNextOrder();
}

std::string TuplePool::Dump() const {
    std::string text = Format("TuplePool (size %d)\n\n", GetCount());
    text += "index\tsrc\tdst\tif\tdata\tnetw\ttran\tsess\tpres\tappl\trefs\taddress\t\tvalue\n";
    for (size_t i = 0; i < m_List.size(); ++i) {
        const TAO* tao = m_List[i];
        const Tuple* tuple = tao != nullptr ? tao->GetTuple() : nullptr;
        if (tuple == nullptr) {
            text += Format("%d\t\tINVALID\t\t\t\t\t\t\t\t\t%p\n", int(i), static_cast<const void*>(tao));
            continue;
        }
        text += Format("%d\t", int(i));
        // The marks are those of the last check, as the dump runs none itself; -1 stands for a
        // tuple not checked or not found in that index.
        const auto marks = m_CheckMarks.find(tuple);
        for (int mark = 0; mark < IndexCount; ++mark)
            text += Format("\t%d", marks != m_CheckMarks.end() ? marks->second[size_t(mark)] : -1);
        text += Format("\t%p\t%s\n", static_cast<const void*>(tuple), tuple->GetText(false).c_str());
    }
    return text + DumpIndexes("TuplePool");
}

// Works in two steps for each index: it marks every tuple the index lists, then looks for tuples
// left unmarked. A failed check keeps the marks made so far, so a dump afterwards shows how far it
// came.
bool TuplePool::CheckIntegrity(bool force) {
    if (!force && TheGlobalState().m_IntegrityOptions[3].load() == 0) return true;
    std::unordered_map<const TAO*, int> items;
    m_CheckMarks.clear();
    for (size_t i = 0; i < m_List.size(); ++i) {
        TAO* tao = m_List[i];
        if (tao == nullptr || tao->GetTuple() != tao) return Fail(Format("_BAD_ELEMENT %d", int(i)));
        m_CheckMarks[tao->GetTuple()].fill(-1);
        items.emplace(tao, int(i));
    }
    for (int number = 0; number < IndexCount; ++number) {
        const TAOIndex& index = GetIndex(number);
        const char* name = IndexTexts[number];
        int elementNumber = 0;
        for (const auto& element : index.Ordered()) {
            const int e = elementNumber++;
            for (const TAOList* list : element.lists) {
                for (size_t i = 0; i < list->Items().size(); ++i) {
                    const TAO* tao = list->Items()[i];
                    // The pointer is looked up before it is followed, as a stray entry may point
                    // to a tuple that no longer exists.
                    auto it = items.find(tao);
                    if (it == items.end())
                        return Fail(Format("_BAD_%s_LIST_ELEMENT index %d item %d", name, e, int(i)));
                    int32_t& mark = m_CheckMarks[tao->GetTuple()][size_t(number)];
                    // A tuple may stand only once in an index: if elements 2 and 5 both list it,
                    // the first sets the mark to 2 and the second fails, reporting index 5 and the
                    // tuple's place in m_List.
                    if (mark != -1)
                        return Fail(Format("_ELEMENT_%s_SET index %d item %d", name, e, it->second));
                    mark = e;
                }
            }
        }
        for (size_t i = 0; i < m_List.size(); ++i) {
            const Tuple* tuple = m_List[i]->GetTuple();
            // A tuple lacking the host of a host index's side is not filed there.
            if (index.IsHostIndex() && tuple->GetKeyHost(index.GetKeyBit()) == nullptr) continue;
            if (m_CheckMarks[tuple][size_t(number)] == -1)
                return Fail(Format("_ELEMENT_%s_MISSING %d", name, int(i)));
        }
    }
    return true;
}

} // namespace vq
