#pragma once

#include "editors/TabPage.h"
#include "toolkit/controls/TkMenuButton.h"

#include <string>

namespace vq {

class CCfgLogGroupLevel;

// One notification page of the log group editor: a form showing one level's settings of one way
// of telling the user. The editor attaches the page to the level it shows and has it store back
// before it shows another.
class ConfigLogPSNotify : public TabPage {
public:
    explicit ConfigLogPSNotify(UINT templateId) : TabPage(templateId) {}

    void OnInitialUpdate() override;
    // Stores into the level shown so far (unless this is the first level), then shows `level`.
    void Attach(CCfgLogGroupLevel* level, bool first);
    // The fields into the level shown; the caller has checked them.
    void Store();

protected:
    virtual void Load(const CCfgLogGroupLevel& level) = 0;
    virtual void Save(CCfgLogGroupLevel& level) = 0;

private:
    CCfgLogGroupLevel* m_Level = nullptr;
};

class ConfigLogPSNotifyEmail : public ConfigLogPSNotify {
    VQ_DECLARE_RUNTIME_CLASS(ConfigLogPSNotifyEmail)
public:
    ConfigLogPSNotifyEmail();
    void DoDataExchange(CDataExchange* exchange) override;

protected:
    void Load(const CCfgLogGroupLevel& level) override;
    void Save(CCfgLogGroupLevel& level) override;

private:
    std::string m_Address;
    std::string m_Text;
};

// The program started for an event and its parameters, to which the "Parameters" button's menu
// appends the placeholders that the program's start replaces.
class ConfigLogPSNotifyProg : public ConfigLogPSNotify {
    VQ_DECLARE_RUNTIME_CLASS(ConfigLogPSNotifyProg)
public:
    ConfigLogPSNotifyProg();
    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

protected:
    void Load(const CCfgLogGroupLevel& level) override;
    void Save(CCfgLogGroupLevel& level) override;

private:
    std::string m_Program;
    std::string m_Parameters;
    TkMenuButton m_ParameterMenu;
};

class ConfigLogPSNotifyDialog : public ConfigLogPSNotify {
    VQ_DECLARE_RUNTIME_CLASS(ConfigLogPSNotifyDialog)
public:
    ConfigLogPSNotifyDialog();
    void DoDataExchange(CDataExchange* exchange) override;

protected:
    void Load(const CCfgLogGroupLevel& level) override;
    void Save(CCfgLogGroupLevel& level) override;

private:
    // 0 "Info", 1 "Confirm".
    int m_Kind = 0;
    std::string m_Message;
};

class ConfigLogPSNotifyMultimedia : public ConfigLogPSNotify {
    VQ_DECLARE_RUNTIME_CLASS(ConfigLogPSNotifyMultimedia)
public:
    ConfigLogPSNotifyMultimedia();
    void DoDataExchange(CDataExchange* exchange) override;

protected:
    void Load(const CCfgLogGroupLevel& level) override;
    void Save(CCfgLogGroupLevel& level) override;

private:
    std::string m_Clip;
};

} // namespace vq
