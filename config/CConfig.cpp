/*
 * Loads and saves the configuration records in an SQLite database or, once the connection factory
 * has refused in Open, the root and networks in one archive file. Database work passes through
 * Guarded, which needs an open database and turns exceptions into m_LastError and a failure value.
 * The ConfigTable constants feed a few shared helpers that build the SQL, and writes of several
 * rows are wrapped in a WriteUnit so that they succeed or fail together. In archive mode the root
 * has to be loaded before the networks, because m_Archive carries the read position from one to
 * the other.
 */
#include "config/CConfig.h"

#include "config/CCfgClass.h"
#include "config/CCfgClassEvent.h"
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgNet.h"
#include "config/CCfgNetworkEvent.h"
#include "config/CCfgOstrelix.h"
#include "config/CCfgReport.h"
#include "config/ConfigColumns.h"
#include "config/ConfigRow.h"
#include "config/ConfigTexts.h"
#include "platform/core/Archive.h"
#include "platform/db/StagedFile.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemError.h"
#include "runtime/ConfigFileNames.h"
#include "runtime/HeadlessApp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vq {
namespace {

// The second text is the column that FindRow and DeleteRows match on. The number counts the
// columns with the ID included: WriteRow makes one placeholder for each, and an INSERT without a
// column list fails unless it supplies them all, so the number has to change with the table.
constexpr ConfigTable kRootTable{"CFGOSTRELIX", "ID", 31, OleDateTime::invalid};
constexpr ConfigTable kReportTable{"CFGREPORT", "REPORTNAME", 11, OleDateTime::invalid};
constexpr ConfigTable kDeviceTable{"CFGDEVICE", "DEVName", 18};
constexpr ConfigTable kClassTable{"CFGCLASS", "CLASSNAME", 6};
constexpr ConfigTable kNetworkTable{"CFGNETWORK", "NETWORKNAME", 14, OleDateTime::null, 1};
constexpr ConfigTable kLogGroupTable{"CFGLOGGROUP", "LOGGROUP_NAME", 3};
constexpr ConfigTable kLevelTable{"CFGLOGGROUP_LEVEL", "LOGGROUPNAME", 21};
constexpr ConfigTable kClassEventTable{"CFGCLASSEVENT", "CLASSNAME", 31};
constexpr ConfigTable kDeviceEventTable{"CFGDEVICEEVENT", "DEVICENAME", 31};
constexpr ConfigTable kNetworkEventTable{"CFGNETWORKEVENT", "NETWORKNAME", 31};

constexpr int64_t kRootId = 1;
constexpr const char* kNoDatabase = "No configuration database is open.";
constexpr std::size_t kCopyBlock = 16'000;
constexpr std::size_t kArchiveMessageLength = 255;
constexpr std::size_t kNetworkMessageLength = 254;
// Fifteen characters and the closing zero fill the 16 bytes, and the zero is part of the header
// that an SQLite file starts with.
constexpr char kSqliteHeader[16] = "SQLite format 3";

// The file cause codes that the creation messages carry.
int FileCauseCode(int error) {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return 13;
    default:
        return 1;
    }
}

// A missing file (ENOENT), for example, gives the text followed by " - 2".
std::string WithCause(ConfigTextId id, int error) {
    return ConfigText(id) + " - " + std::to_string(FileCauseCode(error));
}

// Uses lstat, so a symbolic link whose target is gone still counts as an existing path.
bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string Truncated(const std::string& text, std::size_t length) {
    return text.substr(0, length);
}

std::vector<u8> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::system_error(errno, std::generic_category(), path);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function. An empty file gives an empty vector, not an error.
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), path);
    return bytes;
}

// The ID is column 0 of each row, so the fields that follow it start at column 1. Ordering by ID
// makes the lists come back in the order of the row numbers.
std::string SelectAll(const ConfigTable& table) {
    return std::string("SELECT * FROM ") + table.name + " ORDER BY ID";
}

} // namespace

CConfig::CConfig(ConnectionFactory factory, MessageBox messageBox)
    : m_ProgramFolder(ProgramFolderOfProcess()), m_Factory(std::move(factory)),
      m_MessageBox(std::move(messageBox)) {
    // With no factory given, one that agrees every time stands in, so Open has no refusal that
    // would switch it to the archive.
    if (!m_Factory) m_Factory = [](std::string&) { return true; };
}

CConfig::~CConfig() = default;

// An empty path fails before the reset and leaves a database that is already open in place. With
// any other path the old database is dropped first, so a failed Open leaves none open. m_Path and
// m_Folder change only on success.
bool CConfig::Open(const std::string& path, const std::string& folder, db::OpenMode mode) {
    m_ExecuteComplete = false;
    m_Armed = false;
    if (path.empty()) return false;
    m_Database.reset();
    std::string reason;
    if (!m_Factory(reason)) {
        m_LastError = reason;
        // Only a refusal by the factory selects the archive; a database that cannot be opened is
        // an ordinary failure and leaves the mode alone.
        m_ArchiveMode = true;
        return false;
    }
    try {
        m_Database = db::Database::Open(path, mode);
    } catch (const db::DatabaseError& error) {
        m_LastError = error.what();
        return false;
    }
    m_Path = path;
    m_Folder = folder;
    return true;
}

// Reaches only the database open at the moment. The value is not kept here, so it has to be set
// again after each Open.
void CConfig::SetBusyTimeout(std::chrono::milliseconds timeout) {
    if (m_Database) m_Database->SetBusyTimeout(timeout);
}

CConfig::Transaction::Transaction(CConfig& store) : m_Store(store) {
    if (!store.m_InTransaction)
        store.Guarded(false, [this](db::Database& database) {
            m_Scope.emplace(database);
            return true;
        });
    store.m_InTransaction = IsOpen();
}

// Clears the flag only if this object still holds the scope. The scope itself ends when m_Scope is
// destroyed after this body, and whatever was not committed is rolled back then.
CConfig::Transaction::~Transaction() {
    if (IsOpen()) m_Store.m_InTransaction = false;
}

// If the commit throws, m_Scope and m_InTransaction stay as they are: the scope still counts as
// open, and the destructor ends it.
bool CConfig::Transaction::Commit() {
    if (!IsOpen() || !m_Store.Guarded(false, [this](db::Database&) {
            m_Scope->Commit();
            return true;
        }))
        return false;
    m_Scope.reset();
    m_Store.m_InTransaction = false;
    return true;
}

// The unit of one multi-row write: a transaction of its own, or a savepoint inside the caller's
// open scope, so that a failed write still leaves the owner's rows as they were.
class CConfig::WriteUnit {
public:
    // Dereferences the store's database without a check, so a unit may only be made inside
    // Guarded. SQLite refuses a BEGIN within a transaction, which is why the nested case takes a
    // savepoint.
    explicit WriteUnit(CConfig& store) : m_Database(*store.m_Database), m_Nested(store.m_InTransaction) {
        if (m_Nested)
            m_Database.Execute("SAVEPOINT config_write");
        else
            m_Transaction.emplace(m_Database);
    }
    WriteUnit(const WriteUnit&) = delete;
    WriteUnit& operator=(const WriteUnit&) = delete;
    ~WriteUnit() {
        // A unit with its own transaction needs nothing here, as the m_Transaction member undoes
        // uncommitted work when it is destroyed.
        if (!m_Nested || m_Done) return;
        try {
            // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; the
            // RELEASE after it takes the savepoint off.
            m_Database.Execute("ROLLBACK TO config_write");
            m_Database.Execute("RELEASE config_write");
        } catch (const db::DatabaseError&) {
            // The enclosing scope rolls back what is left when it ends.
        }
    }
    // In the nested case the rows become permanent only when the caller's own transaction commits.
    // m_Done is set last, so a RELEASE that throws still leads to the rollback in the destructor.
    void Commit() {
        if (m_Nested)
            m_Database.Execute("RELEASE config_write");
        else
            m_Transaction->Commit();
        m_Done = true;
    }

private:
    db::Database& m_Database;
    bool m_Nested;
    bool m_Done = false;
    std::optional<db::Transaction> m_Transaction;
};

// Asks the factory without acting on the answer: the mode, the open database and m_LastError stay
// untouched, and the reason is dropped.
bool CConfig::ProbeAdo() {
    std::string reason;
    return m_Factory(reason);
}

// Hands the text over and clears it, so a second call gives an empty string until something fails
// again.
std::string CConfig::TakeLastError() {
    return std::exchange(m_LastError, std::string());
}

bool CConfig::CheckDatabaseFile(int fileDescriptor) const {
    if (m_ArchiveMode) return false;
    struct stat info {};
    if (::fstat(fileDescriptor, &info) != 0 || info.st_size < kMinimumFileSize) return false;
    char header[sizeof kSqliteHeader];
    // pread takes its own offset, so the caller's position in the file does not move. Fewer than
    // 16 bytes read counts as no match.
    return ::pread(fileDescriptor, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
           std::equal(header, header + sizeof header, kSqliteHeader);
}

void CConfig::ShowMessage(const std::string& text) const {
    if (m_MessageBox) m_MessageBox(text);
}

bool CConfig::CreateDatabase(const std::string& folder, const std::string& name) {
    std::string path = MakeConfigFilePath(folder, IsConfigFileName(name) ? name : name + ".vqd");
    // Catches the usual case before any work is done. Should the file appear after this check and
    // the write report EEXIST, ShowCreateFailure shows the same text.
    if (PathExists(path)) {
        ShowMessage(ConfigText(IDS_DATABASE_EXISTS));
        return false;
    }
    if (m_ArchiveMode) return CreateArchive(path);
    return CopyTemplate(MakeConfigFilePath(m_ProgramFolder, kTemplateName), path);
}

void CConfig::ShowCreateFailure(const std::system_error& error) const {
    int code = error.code().value();
    ShowMessage(code == EEXIST ? ConfigText(IDS_DATABASE_EXISTS)
                               : WithCause(IDS_CREATE_DATABASE_FAILED, code));
}

// Copies the template block by block into a staged file. The new name is claimed by CommitNew only
// after the whole template has been read, so an error halfway never gets as far as the commit.
bool CConfig::CopyTemplate(const std::string& templatePath, const std::string& path) {
    int source = ::open(templatePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        ShowMessage(WithCause(IDS_TEMPLATE_ACCESS_FAILED, errno));
        return false;
    }
    try {
        db::StagedFile target(path);
        std::vector<char> block(kCopyBlock);
        for (;;) {
            ssize_t count = ::read(source, block.data(), block.size());
            // A signal may interrupt the read before any data arrives; that is no failure, and the
            // same block is asked for again.
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw std::system_error(errno, std::generic_category(), templatePath);
            if (count == 0) break;
            target.Write(block.data(), static_cast<std::size_t>(count));
        }
        target.CommitNew();
    } catch (const std::system_error& error) {
        ::close(source);
        // The cause comes from the exception and not from errno, which the close above may have
        // changed.
        ShowCreateFailure(error);
        return false;
    }
    ::close(source);
    return true;
}

// To wait for a statement, call Arm first, then the operation, then WaitForExecute. Arming also
// clears an earlier completion, which would otherwise be taken for the new one.
void CConfig::Arm() {
    m_ExecuteComplete = false;
    m_Armed = true;
}

// Sleeps at most count + 1 times, so a count of 10 waits about 1.1 seconds; a negative count only
// looks at the flag. Both flags are cleared at the end, so one completion is reported once.
bool CConfig::WaitForExecute(int count) {
    for (int sleeps = 0; !m_ExecuteComplete && sleeps <= count; ++sleeps)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool completed = m_ExecuteComplete;
    m_ExecuteComplete = false;
    m_Armed = false;
    return completed;
}

// Every statement runs here, so an armed store sees the completion of the next one.
void CConfig::Execute(db::Statement& statement) {
    // Disarms before running, so a statement that throws neither reports completion nor leaves the
    // store armed for the next one. Only the first statement after Arm counts: in ReplaceLevels
    // that would be the delete, well before the commit.
    bool armed = std::exchange(m_Armed, false);
    statement.Run();
    if (armed) m_ExecuteComplete = true;
}

// Returns `failure` when no database is open or the work throws. Work that returns the failure
// value by itself has to set m_LastError first, as LoadRoot and SaveReport do.
template <class Result, class Work> Result CConfig::Guarded(Result failure, Work&& work) {
    if (!m_Database) {
        m_LastError = kNoDatabase;
        return failure;
    }
    try {
        return work(*m_Database);
    } catch (const std::bad_alloc&) {
        // Running out of memory keeps the previous text: making a new one could fail the same way.
    } catch (const std::exception& error) {
        m_LastError = error.what();
        if (m_LastError.empty()) m_LastError = ConfigText(IDS_DATABASE_ACCESS_ERROR);
    }
    return failure;
}

// Appends to the list without clearing it. If a row cannot be read, the records before it stay in
// the list although the answer is false, so the caller has to discard them.
template <class Record, class Read>
bool CConfig::LoadTable(const ConfigTable& table, CfgList<Record>& list, Read read) {
    return Guarded(false, [&](db::Database& database) {
        auto statement = database.Prepare(SelectAll(table));
        while (statement.Step()) {
            auto record = std::make_unique<Record>();
            read(RowReader(statement, table.nullDate), *record);
            // A fresh record may start out as new, as CCfgReport does; one that came from a row is
            // not.
            record->SetNew(false);
            list.push_back(std::move(record));
        }
        return true;
    });
}

// When several rows share the key, the one with the lowest ID is taken. No match gives nullopt,
// which WriteRow turns into an added row. Like the other row helpers it uses m_Database unchecked
// and so has to run inside Guarded.
std::optional<int64_t> CConfig::FindRow(const ConfigTable& table, const std::string& key) {
    auto statement = m_Database->Prepare(std::string("SELECT ID FROM ") + table.name + " WHERE " + table.key +
                                         " = ?1 ORDER BY ID LIMIT 1");
    statement.Bind(1, key);
    if (!statement.Step()) return std::nullopt;
    return statement.GetInt64(0);
}

// One statement both adds (no ID: the database numbers the row) and rewrites a row in place.
template <class Write>
int64_t CConfig::WriteRow(const ConfigTable& table, std::optional<int64_t> id, Write write) {
    // For the 3 columns of CFGLOGGROUP this becomes INSERT OR REPLACE INTO CFGLOGGROUP VALUES (?1,
    // ?2, ?3).
    std::string sql = std::string("INSERT OR REPLACE INTO ") + table.name + " VALUES (?1";
    for (int column = 1; column < table.columns; ++column)
        sql += ", ?" + std::to_string(column + 1);
    sql += ")";
    auto statement = m_Database->Prepare(sql);
    if (id)
        statement.Bind(1, *id);
    else
        statement.BindNull(1);
    RowWriter writer(statement, table.trueFlag);
    // REPLACE drops the old row whole, and SQLite stores NULL for a parameter left unbound, so the
    // writer has to supply every column, not just the changed ones.
    write(writer);
    Execute(statement);
    // Because the ID is part of the insert, this is the row's number for a rewritten row as well
    // as for an added one.
    return m_Database->LastInsertId();
}

// Removes every row with the key. Finding none is not an error, so an owner without rows can be
// replaced and Delete still answers true.
void CConfig::DeleteRows(const ConfigTable& table, const std::string& key) {
    auto statement =
        m_Database->Prepare(std::string("DELETE FROM ") + table.name + " WHERE " + table.key + " = ?1");
    statement.Bind(1, key);
    Execute(statement);
}

bool CConfig::Delete(const ConfigTable& table, const std::string& key) {
    return Guarded(false, [&](db::Database&) {
        DeleteRows(table, key);
        return true;
    });
}

bool CConfig::LoadLogGroups(CfgList<CCfgLogGroup>& list) {
    return LoadTable(kLogGroupTable, list,
                     [](const RowReader& row, CCfgLogGroup& group) { ReadColumns(row, group); });
}

// After a rename, oldName finds the existing row, which keeps its ID and takes the new name.
// Without oldName the search uses the current name, and a renamed group would be added as a second
// row. Reports, devices and classes are saved in the same way.
bool CConfig::SaveLogGroup(const CCfgLogGroup& group, const std::optional<std::string>& oldName) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kLogGroupTable, FindRow(kLogGroupTable, oldName.value_or(group.GetName())),
                 [&](RowWriter& row) { WriteColumns(row, group); });
        return true;
    });
}

bool CConfig::LoadLogGroupLevels(CfgList<CCfgLogGroupLevel>& list) {
    return LoadTable(kLevelTable, list,
                     [](const RowReader& row, CCfgLogGroupLevel& level) { ReadColumns(row, level); });
}

// Adds a row on each call, even for a level saved before; ReplaceLevels is the way to rewrite a
// group's levels.
bool CConfig::SaveLogGroupLevel(const CCfgLogGroupLevel& level) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kLevelTable, std::nullopt, [&](RowWriter& row) { WriteColumns(row, level); });
        return true;
    });
}

// Deletes and rewrites in one unit, so a failed insert brings the old levels back. An empty list
// simply clears the group and gives 0, the same answer as a failure; only m_LastError tells the
// two apart.
template <class Levels> int CConfig::ReplaceLevels(const std::string& groupName, const Levels& levels) {
    return Guarded(0, [&](db::Database&) {
        WriteUnit transaction(*this);
        DeleteRows(kLevelTable, groupName);
        int written = 0;
        for (const auto& level : levels) {
            WriteRow(kLevelTable, std::nullopt, [&](RowWriter& row) { WriteColumns(row, *level); });
            ++written;
        }
        transaction.Commit();
        return written;
    });
}

// This list and the vector of plain pointers below share one template, which needs no more than
// that each element can be dereferenced.
int CConfig::ReplaceLogGroupLevels(const std::string& groupName, const CfgList<CCfgLogGroupLevel>& levels) {
    return ReplaceLevels(groupName, levels);
}

int CConfig::ReplaceLogGroupLevelRecords(const std::string& groupName, const std::vector<CCfgLogGroupLevel*>& levels) {
    return ReplaceLevels(groupName, levels);
}

// 0 stands both for an unknown name and for a failed lookup.
int32_t CConfig::GetReportId(const std::string& name) {
    return Guarded(int32_t{0}, [&](db::Database&) {
        auto id = FindRow(kReportTable, name);
        return id ? static_cast<int32_t>(*id) : 0;
    });
}

bool CConfig::DeleteReport(const std::string& name) {
    return Delete(kReportTable, name);
}
bool CConfig::DeleteDevice(const std::string& name) {
    return Delete(kDeviceTable, name);
}
bool CConfig::DeleteClass(const std::string& name) {
    return Delete(kClassTable, name);
}
bool CConfig::DeleteNetwork(const std::string& name) {
    return Delete(kNetworkTable, name);
}
bool CConfig::DeleteLogGroupLevels(const std::string& groupName) {
    return Delete(kLevelTable, groupName);
}
bool CConfig::DeleteDeviceEvents(const std::string& deviceName) {
    return Delete(kDeviceEventTable, deviceName);
}
bool CConfig::DeleteClassEvents(const std::string& className) {
    return Delete(kClassEventTable, className);
}
bool CConfig::DeleteNetworkEvents(const std::string& networkName) {
    return Delete(kNetworkEventTable, networkName);
}

// Arms the store itself, so the caller can go straight on to WaitForExecute. The statement names
// only the group table; the levels are removed through DeleteLogGroupLevels.
bool CConfig::DeleteLogGroup(const CCfgLogGroup& group) {
    Arm();
    return Delete(kLogGroupTable, group.GetName());
}

std::unique_ptr<CCfgOstrelix> CConfig::LoadRoot() {
    if (m_ArchiveMode) return LoadArchiveRoot();
    // Guarded takes its result type from this argument, and a bare nullptr would give it the wrong
    // one.
    std::unique_ptr<CCfgOstrelix> none;
    return Guarded(std::move(none), [&](db::Database& database) -> std::unique_ptr<CCfgOstrelix> {
        auto statement = database.Prepare("SELECT * FROM CFGOSTRELIX WHERE ID = ?1");
        statement.Bind(1, kRootId);
        if (!statement.Step()) {
            // Returning from the work raises no exception, so Guarded adds no text and each
            // refusal here has to set its own.
            m_LastError = ConfigText(IDS_DATABASE_ACCESS_ERROR);
            return nullptr;
        }
        if (statement.ColumnName(1) != "DBVersion") {
            m_LastError = ConfigText(IDS_INVALID_DATABASE_TYPE);
            return nullptr;
        }
        auto root = std::make_unique<CCfgOstrelix>();
        root->SetDbVersion(statement.GetText(1));
        // The column name and the version are checked before ReadColumns, which depends on the
        // layout. The match is exact: "DBV2.0" is refused where "DBV2.0a" passes, and
        // CheckDbVersion puts its message straight into m_LastError.
        if (!root->CheckDbVersion(m_LastError)) return nullptr;
        ReadColumns(RowReader(statement, kRootTable.nullDate), *root);
        root->SetNew(false);
        return root;
    });
}

// Only row 1 is ever read, so only row 1 is ever written.
bool CConfig::SaveRoot(CCfgOstrelix& root) {
    if (m_ArchiveMode) return SaveArchiveRoot(root);
    return Guarded(false, [&](db::Database&) {
        // The fixed ID makes this statement add row 1 if it is missing and rewrite it otherwise.
        WriteRow(kRootTable, kRootId, [&](RowWriter& row) { WriteColumns(row, root); });
        return true;
    });
}

// Reports have no archive branch, unlike the root and the networks. After Open has switched to the
// archive no database is open, so this load fails with kNoDatabase, as do those of devices,
// classes, groups and events.
bool CConfig::LoadReports(CfgList<CCfgReport>& list) {
    return LoadTable(kReportTable, list,
                     [](const RowReader& row, CCfgReport& report) { ReadColumns(row, report); });
}

bool CConfig::SaveReport(CCfgReport& report, const std::optional<std::string>& oldName) {
    return Guarded(false, [&](db::Database&) {
        WriteUnit transaction(*this);
        auto id = FindRow(kReportTable, oldName.value_or(report.GetName()));
        int64_t written = WriteRow(kReportTable, id, [&](RowWriter& row) { WriteColumns(row, report); });
        // The number is known only after the insert, so the limit is checked on the written row.
        // Leaving without Commit lets the unit take that row back. A report that already has a row
        // keeps its number and skips the check.
        if (!id && written > kMaxReportId) {
            m_LastError = "No report number left: a configuration holds at most 128 report numbers.";
            return false;
        }
        transaction.Commit();
        return true;
    });
}

bool CConfig::LoadDevices(CfgList<CCfgDevice>& list) {
    return LoadTable(kDeviceTable, list,
                     [](const RowReader& row, CCfgDevice& device) { ReadColumns(row, device); });
}

bool CConfig::LoadClasses(CfgList<CCfgClass>& list) {
    return LoadTable(kClassTable, list,
                     [](const RowReader& row, CCfgClass& cfgClass) { ReadColumns(row, cfgClass); });
}

bool CConfig::SaveDevice(const CCfgDevice& device, const std::optional<std::string>& oldName) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kDeviceTable, FindRow(kDeviceTable, oldName.value_or(device.GetName())),
                 [&](RowWriter& row) { WriteColumns(row, device); });
        return true;
    });
}

bool CConfig::SaveClass(const CCfgClass& cfgClass, const std::optional<std::string>& oldName) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kClassTable, FindRow(kClassTable, oldName.value_or(cfgClass.GetName())),
                 [&](RowWriter& row) { WriteColumns(row, cfgClass); });
        return true;
    });
}

bool CConfig::LoadNetworks(CfgList<CCfgNet>& list) {
    if (m_ArchiveMode) return LoadArchiveNetworks(list);
    return LoadTable(kNetworkTable, list,
                     [](const RowReader& row, CCfgNet& network) { ReadColumns(row, network); });
}

// Takes no old name, so a network saved under a changed name becomes a new row, and the old one
// stays until DeleteNetwork is called for it.
bool CConfig::SaveNetwork(const CCfgNet& network) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kNetworkTable, FindRow(kNetworkTable, network.GetName()),
                 [&](RowWriter& row) { WriteColumns(row, network); });
        return true;
    });
}

namespace {

// One template reads all three event tables, as each holds the owner's name in column 1, right
// after the ID. WriteEvent has to keep to the same order.
template <class Event> void ReadEvent(const RowReader& row, Event& event) {
    event.SetOwnerName(row.Text(1));
    ReadEventColumns(row, event);
}

template <class Event> void WriteEvent(RowWriter& row, const Event& event) {
    row.Text(1, event.GetOwnerName());
    WriteEventColumns(row, event);
}

} // namespace

bool CConfig::LoadClassEvents(CfgList<CCfgClassEvent>& list) {
    return LoadTable(kClassEventTable, list, ReadEvent<CCfgClassEvent>);
}

bool CConfig::LoadDeviceEvents(CfgList<CCfgDeviceEvent>& list) {
    return LoadTable(kDeviceEventTable, list, ReadEvent<CCfgDeviceEvent>);
}

bool CConfig::LoadNetworkEvents(CfgList<CCfgNetworkEvent>& list) {
    return LoadTable(kNetworkEventTable, list, ReadEvent<CCfgNetworkEvent>);
}

// Adds a row without looking for an existing one, so saving the same event twice stores it twice.
// The device and network versions do likewise.
bool CConfig::SaveClassEvent(const CCfgClassEvent& event) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kClassEventTable, std::nullopt, [&](RowWriter& row) { WriteEvent(row, event); });
        return true;
    });
}

bool CConfig::SaveDeviceEvent(const CCfgDeviceEvent& event) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kDeviceEventTable, std::nullopt, [&](RowWriter& row) { WriteEvent(row, event); });
        return true;
    });
}

bool CConfig::SaveNetworkEvent(const CCfgNetworkEvent& event) {
    return Guarded(false, [&](db::Database&) {
        WriteRow(kNetworkEventTable, std::nullopt, [&](RowWriter& row) { WriteEvent(row, event); });
        return true;
    });
}

// The delete goes by `owner`, but WriteEvent stores the name that each event carries. The two have
// to agree, or the new rows land under another owner and the next replace does not remove them.
// For classes and devices the caller sees to that; the network versions set the name themselves.
template <class Events>
int CConfig::ReplaceEvents(const ConfigTable& table, const Events& events, const std::string& owner) {
    return Guarded(0, [&](db::Database&) {
        WriteUnit transaction(*this);
        DeleteRows(table, owner);
        int written = 0;
        for (const auto& event : events) {
            WriteRow(table, std::nullopt, [&](RowWriter& row) { WriteEvent(row, *event); });
            ++written;
        }
        transaction.Commit();
        return written;
    });
}

int CConfig::ReplaceClassEvents(const CfgList<CCfgClassEvent>& events, const CCfgClass& cfgClass) {
    return ReplaceEvents(kClassEventTable, events, cfgClass.GetName());
}

int CConfig::ReplaceDeviceEvents(const CfgList<CCfgDeviceEvent>& events, const CCfgDevice& device) {
    return ReplaceEvents(kDeviceEventTable, events, device.GetName());
}

int CConfig::ReplaceClassEventRecords(const std::vector<CCfgClassEvent*>& events, const CCfgClass& cfgClass) {
    return ReplaceEvents(kClassEventTable, events, cfgClass.GetName());
}

int CConfig::ReplaceDeviceEventRecords(const std::vector<CCfgDeviceEvent*>& events, const CCfgDevice& device) {
    return ReplaceEvents(kDeviceEventTable, events, device.GetName());
}

int CConfig::ReplaceNetworkEventRecords(const std::vector<CCfgNetworkEvent*>& events, const CCfgNet& network) {
    // The names are set on the caller's own events before anything is written, so they stay
    // changed even when the replace fails.
    for (CCfgNetworkEvent* event : events)
        event->SetOwnerName(network.GetName());
    return ReplaceEvents(kNetworkEventTable, events, network.GetName());
}

int CConfig::ReplaceNetworkEvents(CfgList<CCfgNetworkEvent>& events, const CCfgNet& network) {
    for (auto& event : events)
        event->SetOwnerName(network.GetName());
    return ReplaceEvents(kNetworkEventTable, events, network.GetName());
}

// Writes a root with default settings and no network records, which LoadArchiveNetworks later
// reads as an empty list. File errors go to the message box, while other errors are left in
// m_LastError.
bool CConfig::CreateArchive(const std::string& path) {
    try {
        ArchiveWriter archive;
        CCfgOstrelix().Serialize(archive);
        db::StagedFile file(path);
        file.Write(archive.Data().data(), archive.Data().size());
        file.CommitNew();
        return true;
    } catch (const std::system_error& error) {
        ShowCreateFailure(error);
    } catch (const std::exception& error) {
        m_LastError = Truncated(error.what(), kArchiveMessageLength);
    }
    return false;
}

// An empty name succeeds and keeps the file attached before. The two parts are joined as they are,
// so `folder` has to end with its separator.
bool CConfig::AttachArchiveFile(const std::string& name, const std::string& folder) {
    if (!m_ArchiveMode) return false;
    if (name.empty()) return true;
    std::string path = folder + name;
    // The file is opened only to learn whether it exists and can be both read and written; the
    // later loads and saves open it again by path.
    int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) {
        m_LastError = SystemErrorText(errno);
        m_ArchivePath.reset();
        return false;
    }
    ::close(file);
    m_ArchivePath = path;
    // Drops the position in the previous file, so the root has to be loaded from the new one
    // before its networks.
    m_Archive.reset();
    return true;
}

std::unique_ptr<CCfgOstrelix> CConfig::LoadArchiveRoot() {
    // Dropping the old reader first means that a failed load leaves none behind, and
    // LoadArchiveNetworks then fails instead of going on from an earlier root.
    m_Archive.reset();
    if (!m_ArchivePath) {
        m_LastError = ConfigText(IDS_DATABASE_INTERNAL_ERROR);
        return nullptr;
    }
    try {
        // The bytes go into a member because the reader made from them is still used after this
        // call, by LoadArchiveNetworks.
        m_ArchiveBytes = ReadWholeFile(*m_ArchivePath);
    } catch (const std::exception&) {
        m_LastError = ConfigText(IDS_ARCHIVE_LOAD_ERROR);
        return nullptr;
    }
    auto archive = std::make_unique<ArchiveReader>(m_ArchiveBytes);
    auto root = std::make_unique<CCfgOstrelix>();
    try {
        root->Serialize(*archive);
    } catch (const std::bad_alloc&) {
        m_LastError = ConfigText(IDS_INVALID_DATABASE_TYPE);
        return nullptr;
    } catch (const std::exception& error) {
        m_LastError = Truncated(error.what(), kArchiveMessageLength);
        return nullptr;
    }
    // Kept only after the root was read in full, so the reader stands at the first network record.
    m_Archive = std::move(archive);
    return root;
}

// The file is rewritten whole, the new root followed by the network records that followed the old
// one, and is complete on disk before the answer, so the next load reads what was saved.
bool CConfig::SaveArchiveRoot(const CCfgOstrelix& root) {
    // The reader belongs to the file as it was before the save, so the root has to be loaded again
    // before the networks can be.
    m_Archive.reset();
    if (!m_ArchivePath) {
        m_LastError = ConfigText(IDS_DATABASE_INTERNAL_ERROR);
        return false;
    }
    try {
        std::vector<u8> old = ReadWholeFile(*m_ArchivePath);
        ArchiveReader reader(old);
        // Reads the old root into a throwaway object just to find where it ends. If it cannot be
        // read, the exception ends the save before the file is touched; an empty file has nothing
        // to skip.
        if (!old.empty()) CCfgOstrelix().Serialize(reader);
        ArchiveWriter archive;
        root.Serialize(archive);
        db::StagedFile file(*m_ArchivePath);
        file.Write(archive.Data().data(), archive.Data().size());
        // With 1000 old bytes of which the root took 400, Remaining is 600, so the 600 bytes from
        // offset 400 on are carried over unchanged.
        file.Write(old.data() + (old.size() - reader.Remaining()), reader.Remaining());
        file.CommitReplace();
        return true;
    } catch (const std::exception& error) {
        m_LastError = Truncated(error.what(), kArchiveMessageLength);
    }
    return false;
}

// End of data between two records ends the list; inside one it is a damaged file.
bool CConfig::LoadArchiveNetworks(CfgList<CCfgNet>& list) {
    if (!m_Archive) {
        m_LastError = ConfigText(IDS_DATABASE_INTERNAL_ERROR);
        return false;
    }
    // Takes the reader out of the store, so the networks can be read once for each load of the
    // root; a second call ends in the internal error above.
    auto archive = std::move(m_Archive);
    while (!archive->AtEnd()) {
        auto network = std::make_unique<CCfgNet>();
        try {
            network->Serialize(*archive);
        } catch (const std::exception& error) {
            m_LastError = Truncated(error.what(), kNetworkMessageLength);
            // Networks read before the damaged record stay in the list, so on false the caller has
            // to treat it as incomplete.
            return false;
        }
        list.push_back(std::move(network));
    }
    return true;
}

} // namespace vq
