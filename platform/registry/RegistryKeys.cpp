/*
 * Carries out the key, value, hive, watch and batch calls on trees of shared nodes. A call takes
 * the one registry mutex, turns its key into data with Resolve, tests it with Check and gets its
 * first node from Start, which builds a new tree for the machine root. Changes end in Touch, which
 * marks the hive changed and fires watches up the parent chain. The hive's file is written later,
 * for instance when the last handle closes, at a flush or at a commit, and then as a whole through
 * WriteWholeFile.
 */
#include "platform/registry/Registry.h"
#include "platform/core/OwnerOnly.h"
#include "platform/registry/RegistryTree.h"
#include "platform/thread/Event.h"
#include "platform/time/FileTime.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

namespace vq {

// A tree that is kept in a file: the current user's, or one loaded under the users' root.
struct RegistryHive {
    std::string path;
    // Stays the same node through a batch rollback, which swaps only its contents, so handles on
    // the root remain usable.
    std::shared_ptr<RegistryNode> root;
    // Set by Touch and cleared by a successful save; after a failed one it stays set, so a later
    // close or flush tries again.
    bool changed = false;
    // Counts handles made by NewHandle. The predefined root is not counted, so a change made
    // through it alone waits for a flush, a later handle's close or the exit.
    int handles = 0;
    // A file that exists but could not be read is never replaced by what this process holds.
    long unreadable = 0;
    // While a write batch is open: the tree as it was when the batch began. Saves wait for commit.
    std::shared_ptr<RegistryNode> batchStart;
    // Put back on rollback, so changes made before the batch and not yet written still count as
    // unsaved.
    bool changedAtBatchStart = false;
};

// What a handle points to. It shares the node, so a key removed from its tree stays in memory,
// marked deleted, until the last handle on it closes.
struct RegistryKeyData {
    std::shared_ptr<RegistryNode> node;
    std::shared_ptr<RegistryHive> hive; // null for a read-only tree
    uint32_t access = kKeyRead;
    // Such an entry has no node of its own, because Start builds the tree at each use.
    bool machineRoot = false;
};

namespace {

constexpr uint32_t kFirstRoot = 0x80000000;
constexpr uint32_t kRootCount = 7;
// A tree without a hive refuses these bits. kKeyWrite, 0x20006, meets them in 0x6; kKeyRead,
// 0x20019, shares none of them.
constexpr uint32_t kWriteRights = kKeySetValue | kKeyCreateSubKey | 0x20 | 0x10000 | 0x40000 | 0x80000;
constexpr size_t kLongestKeyName = 255;
constexpr const char* kUserFileName = "current-user.txt";

// The mutex is recursive because calls nest: LoadUserHive, already under it, calls
// UserRegistryFile, which locks it again.
struct RegistryState {
    std::recursive_mutex mutex;
    // Wakes the synchronous waiters. The plain condition_variable works only with std::mutex,
    // hence the _any kind.
    std::condition_variable_any changed;
    std::optional<std::string> folder;
    // Null until the current user's root is first used, and again after the folder is changed.
    std::shared_ptr<RegistryHive> user;
    std::vector<std::shared_ptr<RegistryHive>> loaded;
    std::shared_ptr<RegistryNode> emptyRoots[kRootCount];
    RegistryKeyData roots[kRootCount];
    RegistryNoticeHook notice;
    // The user's hive can be loaded several times, once per folder change, but the exit handler is
    // registered once.
    bool exitRegistered = false;
};

// Built before LoadUserHive registers the exit handler, so at exit the handler runs first and
// still finds the state alive.
RegistryState& State() {
    static RegistryState state;
    return state;
}

// File time counts ticks of 100 nanoseconds, hence the division of tv_nsec by 100.
uint64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return UnixEpochTicks + uint64_t(now.tv_sec) * TicksPerSecond + uint64_t(now.tv_nsec) / 100;
}

// LoadUserHive relies on ENOENT alone becoming "file not found": any other error means that a file
// may be there and blocks saving.
long ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return kRegistryFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kRegistryAccessDenied;
    case EEXIST:
        return kRegistryAlreadyExists;
    case EISDIR:
        return kRegistryAccessDenied;
    default:
        return kRegistryIoFailed;
    }
}

} // namespace

// After a read error `text` holds the part read so far, so a caller must look at the result before
// using it.
long ReadWholeFile(const std::string& path, std::string& text) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return ErrorFromErrno(errno);
    text.clear();
    char buffer[65536];
    while (true) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            // Kept because close may overwrite errno.
            int error = errno;
            ::close(descriptor);
            return ErrorFromErrno(error);
        }
        if (count == 0) break;
        text.append(buffer, size_t(count));
    }
    ::close(descriptor);
    return kRegistrySuccess;
}

namespace {

// A mutex of its own, since WriteWholeFile does not take the registry's.
std::mutex writeCountMutex;
std::map<std::string, uint64_t> writeCounts;
// When not 0, WriteWholeFile gives up just before its rename and answers this number.
std::atomic<long> renameFailure{0};

// write may take fewer bytes than asked, so the loop goes on from `done`. A count of 0 is a
// failure, or the loop could spin forever.
bool WriteAll(int descriptor, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += size_t(count);
    }
    return true;
}

} // namespace

// Writes the file whole beside its target and renames it into place, under an exclusive lock on
// the folder so that two processes saving one file do not interleave.
long WriteWholeFile(const std::string& path, const std::string& text, bool replace) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // For "a/x.txt" the pattern is "a/.x.txt.XXXXXX", and mkostemp puts the real name into the
    // string.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // Made readable by its owner only; a file it replaces keeps its own mode, never a wider one.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return ErrorFromErrno(errno);
    int error = 0;
    if (replace) error = TakeModeOf(path, descriptor);
    // The data must be on disk before the rename shows it, or a crash could leave the name on a
    // partial file. EIO serves for a failure that set no errno.
    if (!error && (!WriteAll(descriptor, text) || ::fsync(descriptor) != 0)) error = errno ? errno : EIO;
    ::close(descriptor);
    // The folder is opened for two uses: the lock around the rename, and the fsync that makes the
    // new name itself last through a crash.
    int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!error && folderDescriptor < 0) error = errno;
    if (long failure = renameFailure.load(); !error && failure) {
        ::unlink(temporary.c_str());
        if (folderDescriptor >= 0) ::close(folderDescriptor);
        return failure;
    }
    if (!error) {
        ::flock(folderDescriptor, LOCK_EX);
        // Without `replace` the kernel tests and renames in one step, so a file created in the
        // meantime is not overwritten; EEXIST then becomes kRegistryAlreadyExists.
        int renamed =
            replace ? ::rename(temporary.c_str(), path.c_str())
                    : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (renamed != 0)
            error = errno;
        else
            ::fsync(folderDescriptor);
        ::flock(folderDescriptor, LOCK_UN);
    }
    if (folderDescriptor >= 0) ::close(folderDescriptor);
    if (error) {
        ::unlink(temporary.c_str());
        return ErrorFromErrno(error);
    }
    // Only writes that reached their place are counted.
    std::lock_guard lock(writeCountMutex);
    ++writeCounts[path];
    return kRegistrySuccess;
}

// Paths are compared as text, so two spellings of one file are counted apart.
uint64_t WholeFileWriteCount(const std::string& path) {
    std::lock_guard lock(writeCountMutex);
    auto found = writeCounts.find(path);
    return found == writeCounts.end() ? 0 : found->second;
}

// The value is answered as it is, so it is a registry error number and not an errno. It holds for
// later writes until set to 0.
void SetWholeFileRenameFailure(long error) {
    renameFailure = error;
}

namespace {

// During a batch this answers success without writing and leaves `changed` set, so closing and
// flushing go on as usual and the commit still knows there is something to write.
long SaveHive(RegistryHive& hive) {
    if (hive.batchStart) return kRegistrySuccess;
    if (hive.unreadable) return hive.unreadable;
    std::error_code ignored;
    // An error here is dropped because the write below then fails and answers its own.
    MakeOwnerOnlyFolders(std::filesystem::path(hive.path).parent_path().string(), ignored);
    long result = WriteWholeFile(hive.path, FormatRegistryText(*hive.root), true);
    if (result == kRegistrySuccess) hive.changed = false;
    return result;
}

// A batch still open at exit is not written, since SaveHive returns early for it.
void SaveAllAtExit() {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.user && state.user->changed) SaveHive(*state.user);
    for (auto& hive : state.loaded)
        if (hive->changed) SaveHive(*hive);
}

// The stamp is local time to the second, so two names made within one second are equal; MoveAside
// tells them apart.
std::string DamagedName(const std::string& path) {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return path + ".damaged-" + stamp;
}

// Moves a file that cannot be read aside unchanged, under a name no earlier one holds.
std::string MoveAside(const std::string& path) {
    std::string base = DamagedName(path);
    std::string name = base;
    // The move and the test for a taken name are one step. After the plain name come "-2", "-3"
    // and so on.
    for (int number = 2; ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0;
         ++number) {
        // Any other error ends the search with an empty name, and the file stays where it was.
        if (errno != EEXIST) return {};
        name = base + "-" + std::to_string(number);
    }
    return name;
}

// A missing file gives an empty tree, which the first save turns into a file. A file with a bad
// line goes to MoveAside and also leaves an empty tree. After any other read error the tree is
// empty too, but `unreadable` makes SaveHive refuse to write it.
std::shared_ptr<RegistryHive> LoadUserHive(RegistryState& state) {
    auto hive = std::make_shared<RegistryHive>();
    hive->path = UserRegistryFile();
    hive->root = std::make_shared<RegistryNode>();
    std::string text;
    const long read = ReadWholeFile(hive->path, text);
    if (read != kRegistrySuccess && read != kRegistryFileNotFound) hive->unreadable = read;
    if (read == kRegistrySuccess) {
        RegistryText parsed = ParseRegistryText(text);
        if (parsed.badLine) {
            std::string damaged = MoveAside(hive->path);
            // The hook runs with the registry mutex held, so it must not wait for another thread
            // that uses the registry.
            if (state.notice) state.notice(hive->path, damaged, *parsed.badLine);
        } else {
            hive->root = parsed.root;
        }
    }
    if (!state.exitRegistered) {
        state.exitRegistered = true;
        std::atexit(SaveAllAtExit);
    }
    return hive;
}

// Maps a predefined number to its slot, 0x80000001 to index 1, and passes any other key through,
// null included, for Check to refuse. The caller holds the mutex, as the first use of the user's
// root loads its file.
RegistryKeyData* Resolve(RegistryKey key) {
    if (!IsRegistryRoot(key)) return key;
    RegistryState& state = State();
    uint32_t index = uint32_t(reinterpret_cast<uintptr_t>(key) - kFirstRoot);
    RegistryKeyData& root = state.roots[index];
    if (key == kRegistryCurrentUser) {
        if (!state.user) state.user = LoadUserHive(state);
        root.node = state.user->root;
        root.hive = state.user;
        root.access = kKeyAllAccess;
    } else if (key == kRegistryLocalMachine) {
        root.machineRoot = true;
    } else if (!root.node) {
        // Made once and kept, because RegLoadKey hangs its hives below the users' root.
        root.node = std::make_shared<RegistryNode>();
    }
    return &root;
}

// The order counts: the machine root has no node, so it is answered before the node is looked at.
// With `rights` 0 only the key itself is tested.
long Check(RegistryKeyData* key, uint32_t rights) {
    if (!key) return kRegistryInvalidHandle;
    if (key->machineRoot) return (rights & kWriteRights) ? kRegistryAccessDenied : kRegistrySuccess;
    if (!key->node) return kRegistryInvalidHandle;
    if (key->node->deleted) return kRegistryKeyDeleted;
    // All the asked bits must be present: a handle with kKeyRead, 0x20019, lacks kKeySetValue,
    // 0x2, and is denied.
    if ((key->access & rights) != rights) return kRegistryAccessDenied;
    return kRegistrySuccess;
}

// Answers a shared pointer so that a walk can hold the child after letting go of its parent.
std::shared_ptr<RegistryNode> FindShared(const RegistryNode& parent, const std::string& name) {
    for (const auto& child : parent.children)
        if (strcasecmp(child->name.c_str(), name.c_str()) == 0) return child;
    return nullptr;
}

// Compares node addresses, so only the root of a loaded hive matches; a key below it or the user's
// root gives null.
std::shared_ptr<RegistryHive> HiveMountedAt(const RegistryNode& node) {
    for (auto& hive : State().loaded)
        if (hive->root.get() == &node) return hive;
    return nullptr;
}

// Empty parts are dropped: a path of A and B with leading, doubled or trailing backslashes still
// gives just A and B. An empty path gives no parts, and the walk stays on the starting key.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The starting point of a walk below `base`: a machine key starts in a fresh machine branch.
RegistryKeyData Start(const RegistryKeyData& base) {
    RegistryKeyData start = base;
    // The flag is cleared because the copy now has a real node. A handle opened from it keeps this
    // tree and goes on showing the adapters of that moment.
    if (base.machineRoot) {
        start.node = BuildMachineBranch();
        start.machineRoot = false;
        start.access = kKeyRead;
    }
    return start;
}

// Entering a loaded hive changes which file later writes belong to; any other child keeps the hive
// of its parent.
void Step(RegistryKeyData& at, std::shared_ptr<RegistryNode> child) {
    // Must come before the move below, which empties `child`.
    if (auto mounted = HiveMountedAt(*child)) {
        at.hive = mounted;
        at.access = kKeyAllAccess;
    }
    at.node = std::move(child);
}

// Without a hive the write bits are taken out of the handle. The caller owns the result until
// RegCloseKey, which also takes back the count added here.
RegistryKey NewHandle(RegistryKeyData data, uint32_t access) {
    if (!data.hive) access &= ~kWriteRights;
    data.access = access;
    if (data.hive) ++data.hive->handles;
    return new RegistryKeyData(std::move(data));
}

// The flag serves a synchronous waiter. Waiters share one condition, so all are woken and each
// tests its own flag.
void Fire(RegistryWatch& watch) {
    if (watch.event) watch.event->Set();
    if (watch.fired) *watch.fired = true;
    State().changed.notify_all();
}

// Sets the events of the watches that a change of `what` at `node` concerns, and drops them.
void Notify(RegistryNode& node, uint32_t what) {
    // True only at the changed key; further up a watch must ask for the subtree. A change at A\B
    // fires a plain watch on A\B and a subtree watch on A, but not a plain watch on A.
    bool own = true;
    for (RegistryNode* at = &node; at; at = at->parent, own = false) {
        auto& watches = at->watches;
        for (size_t i = 0; i < watches.size();) {
            if ((own || watches[i].subtree) && (watches[i].filter & what)) {
                Fire(watches[i]);
                // Erasing brings the next watch to index i, so i does not advance.
                watches.erase(watches.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
}

// Called once the change is in the tree. Only this key gets the new write time, not its parents.
void Touch(RegistryNode& node, RegistryHive& hive, uint32_t what) {
    node.lastWrite = Now();
    hive.changed = true;
    Notify(node, what);
}

// Fires watches whatever their filter, or a synchronous waiter on a deleted key would never
// return. Keys below are marked too, since handles may still hold them.
void MarkDeleted(RegistryNode& node) {
    node.deleted = true;
    for (auto& watch : node.watches)
        Fire(watch);
    node.watches.clear();
    for (auto& child : node.children)
        MarkDeleted(*child);
}

// Detaches a key from its parent; handles on it and below it answer that the key was deleted.
void Remove(RegistryNode& node) {
    // The caller must hold a shared pointer to the node: the erase below may drop the tree's last
    // one, and the node is written to after it.
    RegistryNode* parent = node.parent;
    MarkDeleted(node);
    if (!parent) return;
    std::erase_if(parent->children, [&](const auto& child) { return child.get() == &node; });
    node.parent = nullptr;
}

// The size includes the terminating zero on the way in and in the "more data" answer, but not on
// success: "eth0" needs 5 and answers 4.
long CopyOut(const std::string& text, char* out, uint32_t* size) {
    if (!size) return kRegistryInvalidParameter;
    if (!out || *size < text.size() + 1) {
        *size = uint32_t(text.size() + 1);
        return kRegistryMoreData;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    *size = uint32_t(text.size());
    return kRegistrySuccess;
}

// With null `data` this is a size query and succeeds; with too small a buffer it answers "more
// data". Both give the size needed, and the type is set in either case. Without `dataSize` no data
// is copied.
long CopyValue(const RegistryValue& value, uint32_t* type, uint8_t* data, uint32_t* dataSize) {
    if (type) *type = value.type;
    if (!dataSize) return kRegistrySuccess;
    uint32_t needed = uint32_t(value.data.size());
    if (!data || *dataSize < needed) {
        *dataSize = needed;
        return data ? kRegistryMoreData : kRegistrySuccess;
    }
    // An empty vector may have a null pointer, which memcpy must not be given.
    if (needed) std::memcpy(data, value.data.data(), needed);
    *dataSize = needed;
    return kRegistrySuccess;
}

// Sets `root` only on success. A file with a bad line is left where it is, unlike the user's own.
long ReadTreeFile(const std::string& file, std::shared_ptr<RegistryNode>& root) {
    std::string text;
    if (long result = ReadWholeFile(file, text); result != kRegistrySuccess) return result;
    RegistryText parsed = ParseRegistryText(text);
    if (parsed.badLine) return kRegistryCorrupt;
    root = parsed.root;
    return kRegistrySuccess;
}

} // namespace

// The handle is the number itself and points to nothing, so it must go through Resolve before any
// use as a pointer.
RegistryKey RegistryRoot(uint32_t number) {
    return reinterpret_cast<RegistryKey>(uintptr_t(number));
}

bool IsRegistryRoot(RegistryKey key) {
    auto value = reinterpret_cast<uintptr_t>(key);
    return value >= kFirstRoot && value < kFirstRoot + kRootCount;
}

const RegistryKey kRegistryClassesRoot = RegistryRoot(0x80000000);
const RegistryKey kRegistryCurrentUser = RegistryRoot(0x80000001);
const RegistryKey kRegistryLocalMachine = RegistryRoot(0x80000002);
const RegistryKey kRegistryUsers = RegistryRoot(0x80000003);

std::string ComputerName() {
    // The last byte is kept out of the call, so a name cut to the buffer still ends in a zero.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

void SetUserRegistryFolder(std::optional<std::string> folder) {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    // Comes before the switch: the hive keeps its own path, so its changes go to the old folder's
    // file.
    if (state.user && state.user->changed) SaveHive(*state.user);
    state.user.reset();
    // Slot 1 is the current user's; it would otherwise keep the old hive alive. Handles still open
    // keep it too, and save to the old file.
    state.roots[1] = {};
    state.folder = std::move(folder);
}

// An empty XDG_CONFIG_HOME counts as unset. With HOME unset as well, the path starts at the
// current folder.
std::string UserRegistryFile() {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    std::filesystem::path folder;
    if (state.folder) {
        folder = *state.folder;
    } else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        folder = std::filesystem::path(config) / "vorquel" / "registry";
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home ? home : ".") / ".config" / "vorquel" / "registry";
    }
    return (folder / kUserFileName).string();
}

void SetRegistryNoticeHook(RegistryNoticeHook hook) {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    state.notice = std::move(hook);
}

long RegOpenKeyEx(RegistryKey parent, const std::string& path, RegistryKey* opened) {
    return RegOpenKeyEx(parent, path, kKeyRead, opened);
}

long RegOpenKeyEx(RegistryKey parent, const std::string& path, uint32_t access, RegistryKey* opened) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* base = Resolve(parent);
    if (!opened) return kRegistryInvalidParameter;
    if (long result = Check(base, 0); result != kRegistrySuccess) return result;
    RegistryKeyData at = Start(*base);
    for (const auto& part : SplitPath(path)) {
        auto child = FindShared(*at.node, part);
        if (!child) return kRegistryFileNotFound;
        Step(at, std::move(child));
    }
    // Tests where the walk ended, not where it began: from the read-only users' root a path into a
    // loaded hive can be opened for writing.
    if (!at.hive && (access & kWriteRights)) return kRegistryAccessDenied;
    *opened = NewHandle(std::move(at), access);
    return kRegistrySuccess;
}

long RegCreateKeyEx(RegistryKey parent, const std::string& path, const std::string& className, uint32_t,
                    uint32_t access, RegistryKey* opened, uint32_t* disposition) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* base = Resolve(parent);
    if (!opened) return kRegistryInvalidParameter;
    if (long result = Check(base, 0); result != kRegistrySuccess) return result;
    std::vector<std::string> parts = SplitPath(path);
    // All lengths are tested first, so a part that is too long does not leave the parts before it
    // created.
    for (const auto& part : parts)
        if (part.size() > kLongestKeyName) return kRegistryInvalidParameter;
    RegistryKeyData at = Start(*base);
    bool created = false;
    for (const auto& part : parts) {
        if (auto child = FindShared(*at.node, part)) {
            Step(at, std::move(child));
            continue;
        }
        // Tested only when a part is missing, so opening existing keys needs no create right. The
        // right is that of the starting key, and once one part passes, those below it pass too.
        if (!at.hive || !(base->access & kKeyCreateSubKey)) return kRegistryAccessDenied;
        RegistryNode& child = at.node->Add(part);
        child.lastWrite = Now();
        Touch(*at.node, *at.hive, kNotifyChangeName);
        // Add gives only a reference; the walk needs the shared pointer from the list.
        at.node = FindShared(*at.node, part);
        created = true;
    }
    // Below a missing part all others are missing too, so the last key is new here. Only it gets
    // the class; an existing key keeps its own.
    if (created) at.node->className = className;
    if (!at.hive && (access & kWriteRights)) return kRegistryAccessDenied;
    if (disposition) *disposition = created ? kRegistryCreatedNewKey : kRegistryOpenedExistingKey;
    *opened = NewHandle(std::move(at), access);
    return kRegistrySuccess;
}

long RegConnectRegistry(const std::string& machine, RegistryKey key, RegistryKey* connected) {
    std::lock_guard lock(State().mutex);
    if (!connected) return kRegistryInvalidParameter;
    // A name may come with two leading backslashes, which are not part of the host name.
    std::string name = machine.starts_with("\\\\") ? machine.substr(2) : machine;
    if (!name.empty() && strcasecmp(name.c_str(), ComputerName().c_str()) != 0) return kRegistryBadNetPath;
    if (IsRegistryRoot(key)) {
        *connected = key;
        return kRegistrySuccess;
    }
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, 0); result != kRegistrySuccess) return result;
    *connected = NewHandle(*data, data->access);
    return kRegistrySuccess;
}

long RegCloseKey(RegistryKey key) {
    std::lock_guard lock(State().mutex);
    if (!key) return kRegistryInvalidHandle;
    if (IsRegistryRoot(key)) return kRegistrySuccess;
    // The handle is freed on return even when the save fails; the caller gets the error and must
    // not close it again.
    std::unique_ptr<RegistryKeyData> owned(key);
    if (owned->hive && --owned->hive->handles == 0 && owned->hive->changed) return SaveHive(*owned->hive);
    return kRegistrySuccess;
}

long RegDeleteKey(RegistryKey key, const std::string& subkey) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* base = Resolve(key);
    if (long result = Check(base, 0); result != kRegistrySuccess) return result;
    RegistryKeyData at = Start(*base);
    for (const auto& part : SplitPath(subkey)) {
        auto child = FindShared(*at.node, part);
        if (!child) return kRegistryFileNotFound;
        Step(at, std::move(child));
    }
    RegistryNode& target = *at.node;
    // A key can go only from a writable tree and only below its root; a loaded hive's root leaves
    // through RegUnLoadKey.
    if (!at.hive || !target.parent || HiveMountedAt(target) || (at.hive && at.hive->root.get() == &target))
        return kRegistryAccessDenied;
    if (!target.children.empty()) return kRegistryAccessDenied;
    // Taken now because Remove clears the target's parent. `at.node` keeps the target alive
    // meanwhile.
    RegistryNode& parent = *target.parent;
    Remove(target);
    // The parent is the key that changed; watches on the target itself have fired in Remove.
    Touch(parent, *at.hive, kNotifyChangeName);
    return kRegistrySuccess;
}

long RegDeleteValue(RegistryKey key, const std::string& name) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, kKeySetValue); result != kRegistrySuccess) return result;
    if (!data->hive) return kRegistryAccessDenied;
    RegistryValue* value = data->node->Value(name);
    if (!value) return kRegistryFileNotFound;
    // Value points into the vector, so the difference from its start is the index to erase.
    data->node->values.erase(data->node->values.begin() + (value - data->node->values.data()));
    Touch(*data->node, *data->hive, kNotifyChangeLastSet);
    return kRegistrySuccess;
}

long RegSetValueEx(RegistryKey key, const std::string& name, uint32_t type, const uint8_t* data,
                   uint32_t dataSize) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* at = Resolve(key);
    if (long result = Check(at, kKeySetValue); result != kRegistrySuccess) return result;
    if (!at->hive) return kRegistryAccessDenied;
    // Null data with size 0 is allowed and stores an empty value.
    if (!data && dataSize) return kRegistryInvalidParameter;
    std::vector<uint8_t> bytes(data, data + dataSize);
    if (RegistryValue* value = at->node->Value(name)) {
        // An existing value keeps its position and the name it was first stored under.
        value->type = type;
        value->data = std::move(bytes);
    } else {
        at->node->values.push_back({name, type, std::move(bytes)});
    }
    Touch(*at->node, *at->hive, kNotifyChangeLastSet);
    return kRegistrySuccess;
}

long RegFlushKey(RegistryKey key) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, 0); result != kRegistrySuccess) return result;
    if (data->hive && data->hive->changed) return SaveHive(*data->hive);
    return kRegistrySuccess;
}

long RegSaveKey(RegistryKey key, const std::string& file) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, 0); result != kRegistrySuccess) return result;
    if (file.empty()) return kRegistryInvalidParameter;
    // For the machine root this builds the branch, so it can be saved like any other key.
    RegistryKeyData at = Start(*data);
    return WriteWholeFile(file, FormatRegistryText(*at.node), false);
}

long RegRestoreKey(RegistryKey key, const std::string& file, uint32_t) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, kKeySetValue); result != kRegistrySuccess) return result;
    if (!data->hive) return kRegistryAccessDenied;
    std::shared_ptr<RegistryNode> restored;
    // The file is read and parsed in full before the key is touched, so a bad file leaves the key
    // as it was.
    if (long result = ReadTreeFile(file, restored); result != kRegistrySuccess) return result;
    RegistryNode& node = *data->node;
    for (auto& child : node.children) {
        // Handles may keep the old subkeys alive after the key is gone, so the pointer to it is
        // cleared.
        MarkDeleted(*child);
        child->parent = nullptr;
    }
    node.values = std::move(restored->values);
    node.children = std::move(restored->children);
    // The new subkeys still point to the root made by the parser, which goes away on return;
    // Notify follows these pointers.
    for (auto& child : node.children)
        child->parent = &node;
    Touch(node, *data->hive, kNotifyChangeName | kNotifyChangeLastSet);
    return kRegistrySuccess;
}

long RegLoadKey(RegistryKey key, const std::string& subkey, const std::string& file) {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    // Another predefined root answers 5, an ordinary handle 87.
    if (key != kRegistryUsers) return IsRegistryRoot(key) ? kRegistryAccessDenied : kRegistryInvalidParameter;
    RegistryKeyData* users = Resolve(key);
    if (subkey.empty() || subkey.find('\\') != std::string::npos || subkey.size() > kLongestKeyName ||
        file.empty())
        return kRegistryInvalidParameter;
    if (users->node->Find(subkey)) return kRegistryAlreadyExists;
    auto hive = std::make_shared<RegistryHive>();
    hive->path = file;
    if (long result = ReadTreeFile(file, hive->root); result != kRegistrySuccess) return result;
    // The file's root takes the mount name and the users' root as parent, so path walks find it
    // and its changes reach watches further up.
    hive->root->name = subkey;
    hive->root->parent = users->node.get();
    users->node->children.push_back(hive->root);
    // From here on HiveMountedAt knows the node, which is what makes Step switch to this hive.
    state.loaded.push_back(hive);
    return kRegistrySuccess;
}

long RegUnLoadKey(RegistryKey key, const std::string& subkey) {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    if (key != kRegistryUsers) return IsRegistryRoot(key) ? kRegistryAccessDenied : kRegistryInvalidParameter;
    RegistryKeyData* users = Resolve(key);
    RegistryNode* node = users->node->Find(subkey);
    if (!node) return kRegistryFileNotFound;
    auto hive = HiveMountedAt(*node);
    if (!hive) return kRegistryAccessDenied;
    if (hive->changed) {
        // A failed save leaves the hive loaded with its changes, so the call can be repeated.
        if (long result = SaveHive(*hive); result != kRegistrySuccess) return result;
    }
    // `hive` still holds the node, as Remove requires.
    Remove(*node);
    std::erase(state.loaded, hive);
    return kRegistrySuccess;
}

long RegNotifyChangeKeyValue(RegistryKey key, bool watchSubtree, uint32_t filter, Event* event,
                             bool asynchronous) {
    RegistryState& state = State();
    std::unique_lock lock(state.mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, kKeyNotify); result != kRegistrySuccess) return result;
    // The machine root has no lasting node to hang a watch on. 0xF covers the four change flags,
    // 0x1 to 0x8.
    if ((asynchronous && !event) || (filter & 0xF) == 0 || data->machineRoot)
        return kRegistryInvalidParameter;
    // Holds the bare event pointer, so the event must live until the watch has fired.
    RegistryWatch watch{event, filter, watchSubtree, nullptr};
    // Shared because Notify erases the watch right after firing it, while the waiter still has to
    // read the flag.
    if (!asynchronous) watch.fired = std::make_shared<bool>(false);
    auto fired = watch.fired;
    // Keeps the node alive if another thread closes the handle during the wait.
    std::shared_ptr<RegistryNode> node = data->node;
    node->watches.push_back(std::move(watch));
    // The wait lets go of the mutex once, so this thread must not hold it from an outer call, or
    // nobody else could make the change.
    if (fired) state.changed.wait(lock, [&] { return *fired; });
    return kRegistrySuccess;
}

// The key is tested first here and in the two calls below, so a null or deleted key gets its own
// error instead of 50.
long RegGetKeySecurity(RegistryKey key, uint32_t, void*, uint32_t*) {
    std::lock_guard lock(State().mutex);
    if (long result = Check(Resolve(key), 0); result != kRegistrySuccess) return result;
    return kRegistryNotSupported;
}

long RegSetKeySecurity(RegistryKey key, uint32_t, const void*) {
    std::lock_guard lock(State().mutex);
    if (long result = Check(Resolve(key), 0); result != kRegistrySuccess) return result;
    return kRegistryNotSupported;
}

long RegReplaceKey(RegistryKey key, const std::string&, const std::string&, const std::string&) {
    std::lock_guard lock(State().mutex);
    if (long result = Check(Resolve(key), 0); result != kRegistrySuccess) return result;
    return kRegistryNotSupported;
}

long RegQueryInfoKey(RegistryKey key, uint32_t* subkeys, uint32_t* values) {
    RegistryKeyInfo info;
    long result = RegQueryInfoKey(key, &info);
    if (result != kRegistrySuccess) return result;
    if (subkeys) *subkeys = info.subkeys;
    if (values) *values = info.values;
    return kRegistrySuccess;
}

// Name lengths leave out the terminating zero, so a buffer for RegEnumKeyEx or RegEnumValue needs
// one more byte.
long RegQueryInfoKey(RegistryKey key, RegistryKeyInfo* info) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, kKeyQueryValue); result != kRegistrySuccess) return result;
    if (!info) return kRegistryInvalidParameter;
    RegistryKeyData at = Start(*data);
    const RegistryNode& node = *at.node;
    *info = {};
    info->className = node.className;
    info->subkeys = uint32_t(node.children.size());
    info->values = uint32_t(node.values.size());
    info->lastWriteTime = node.lastWrite;
    for (const auto& child : node.children) {
        info->longestSubkeyName = std::max(info->longestSubkeyName, uint32_t(child->name.size()));
        info->longestClassName = std::max(info->longestClassName, uint32_t(child->className.size()));
    }
    for (const auto& value : node.values) {
        info->longestValueName = std::max(info->longestValueName, uint32_t(value.name.size()));
        info->longestValueData = std::max(info->longestValueData, uint32_t(value.data.size()));
    }
    return kRegistrySuccess;
}

long RegEnumKeyEx(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize) {
    return RegEnumKeyEx(key, index, name, nameSize, nullptr, nullptr, nullptr);
}

long RegEnumKeyEx(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize, char* className,
                  uint32_t* classSize, uint64_t* lastWriteTime) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* data = Resolve(key);
    if (long result = Check(data, kKeyEnumerateSubKeys); result != kRegistrySuccess) return result;
    // On the machine root each call builds a new tree, so an index may mean another key when the
    // adapters change between calls; an opened handle keeps one tree.
    RegistryKeyData at = Start(*data);
    if (index >= at.node->children.size()) return kRegistryNoMoreItems;
    const RegistryNode& child = *at.node->children[index];
    if (long result = CopyOut(child.name, name, nameSize); result != kRegistrySuccess) return result;
    if (className) {
        // By now the name is copied and `*nameSize` holds its length without the zero; a caller
        // repeating the call for a larger class buffer must set it again.
        if (long result = CopyOut(child.className, className, classSize); result != kRegistrySuccess)
            return result;
    }
    if (lastWriteTime) *lastWriteTime = child.lastWrite;
    return kRegistrySuccess;
}

long RegQueryValueEx(RegistryKey key, const std::string& name, uint32_t* type, uint8_t* data,
                     uint32_t* dataSize) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* at = Resolve(key);
    if (long result = Check(at, kKeyQueryValue); result != kRegistrySuccess) return result;
    // Must outlive `value`, which points into its tree; for the machine root nothing else holds
    // that tree.
    RegistryKeyData start = Start(*at);
    const RegistryValue* value = start.node->Value(name);
    if (!value) return kRegistryFileNotFound;
    return CopyValue(*value, type, data, dataSize);
}

long RegEnumValue(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                  uint8_t* data, uint32_t* dataSize) {
    std::lock_guard lock(State().mutex);
    RegistryKeyData* at = Resolve(key);
    if (long result = Check(at, kKeyQueryValue); result != kRegistrySuccess) return result;
    RegistryKeyData start = Start(*at);
    if (index >= start.node->values.size()) return kRegistryNoMoreItems;
    const RegistryValue& value = start.node->values[index];
    // The name comes first, so "more data" may mean either buffer. If it is the data, `*nameSize`
    // has already changed and must be set again.
    if (long result = CopyOut(value.name, name, nameSize); result != kRegistrySuccess) return result;
    return CopyValue(value, type, data, dataSize);
}

namespace {

// A copy of a subtree without its watches, which stay with the keys they were set on.
std::shared_ptr<RegistryNode> CopyTree(const RegistryNode& node, RegistryNode* parent) {
    auto copy = std::make_shared<RegistryNode>();
    copy->name = node.name;
    copy->className = node.className;
    copy->lastWrite = node.lastWrite;
    copy->parent = parent;
    copy->values = node.values;
    // The children get the copy as parent, so no pointer leads back into the live tree.
    for (const auto& child : node.children)
        copy->children.push_back(CopyTree(*child, copy.get()));
    return copy;
}

// Puts the branch back as it was when the batch began; handles opened on keys below the root
// since then answer that their key was deleted.
void RestoreBatchStart(RegistryHive& hive) {
    RegistryNode& root = *hive.root;
    // This takes in handles from before the batch as well: the subkeys put back are copies, so the
    // live ones end here.
    for (auto& child : root.children)
        MarkDeleted(*child);
    root.children = std::move(hive.batchStart->children);
    // Until now they point to the copied root, which the reset below frees.
    for (auto& child : root.children)
        child->parent = &root;
    root.values = std::move(hive.batchStart->values);
    hive.batchStart.reset();
    hive.changed = hive.changedAtBatchStart;
    // Watches on the subkeys have fired in MarkDeleted; this reaches those on the root itself.
    Notify(root, kNotifyChangeName | kNotifyChangeLastSet);
}

// Resolve is called for its effect: it loads the hive when needed, so the pointer is not null. The
// caller holds the mutex.
RegistryHive* UserHive() {
    Resolve(kRegistryCurrentUser);
    return State().user.get();
}

} // namespace

long RegBeginUserBatch() {
    std::lock_guard lock(State().mutex);
    RegistryHive& hive = *UserHive();
    if (hive.batchStart) return kRegistryBusy;
    if (hive.unreadable) return hive.unreadable;
    // The copy is the backup and the live tree goes on being changed, so handles opened earlier
    // work within the batch.
    hive.batchStart = CopyTree(*hive.root, nullptr);
    hive.changedAtBatchStart = hive.changed;
    return kRegistrySuccess;
}

long RegCommitUserBatch() {
    std::lock_guard lock(State().mutex);
    RegistryHive& hive = *UserHive();
    if (!hive.batchStart) return kRegistryInvalidParameter;
    std::shared_ptr<RegistryNode> start = hive.batchStart;
    // Must be cleared before SaveHive, which would otherwise answer success without writing;
    // `start` keeps the tree for a rollback.
    hive.batchStart.reset();
    // Changes from before the batch count too and are written with it.
    if (!hive.changed) return kRegistrySuccess;
    long result = SaveHive(hive);
    if (result != kRegistrySuccess) {
        // RestoreBatchStart takes the old tree from this field.
        hive.batchStart = std::move(start);
        RestoreBatchStart(hive);
    }
    return result;
}

void RegAbandonUserBatch() {
    std::lock_guard lock(State().mutex);
    RegistryHive& hive = *UserHive();
    // Without an open batch the call does nothing.
    if (hive.batchStart) RestoreBatchStart(hive);
}

} // namespace vq
