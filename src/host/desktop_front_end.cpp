// The desktop front end.
#include "host/desktop_front_end.h"

#include <utility>

#include "host/console_front_end.h"
#include "host/operator_fields.h"
#include "mail/charset_conversion.h"
#include "platform/console.h"
#include "platform/message_box.h"
#include "platform/settings_text.h"

namespace host {
namespace {

using host::OperatorControl;

}  // namespace

DesktopParts MakeDesktopParts() {
    DesktopParts parts;
    parts.make_window = host::MakeOperatorWindow;
    parts.make_tray_icon = platform::MakeTrayIcon;
    parts.show_error = [](std::string_view message) { platform::ShowErrorBox(kApplicationTitle, message); };
    parts.show_information = [](std::string_view message) {
        platform::ShowInformationBox(kApplicationTitle, message);
    };
    parts.clock = std::make_shared<platform::SystemClock>();
    return parts;
}

DesktopFrontEnd::DesktopFrontEnd(HostSetup setup, DesktopParts parts) : parts_(std::move(parts)) {
    window_ = parts_.make_window(WindowEvents());
    if (!window_) return;
    tray_ = parts_.make_tray_icon(TrayEvents());
    if (tray_) {
        tray_icon_ = std::make_unique<TTrayNotifyIcon>(*tray_, kApplicationTitle);
        tray_icon_->PopupMenu = [this] { return TrayMenuItems(); };
        tray_icon_->OnPopupMenuItem = [this](int item) { TrayMenuItemClick(item); };
    }
    pacer_ = std::make_unique<RefreshPacer>(
        *parts_.clock, kLogRefreshIntervalMs, [this] { RefreshLogs(); },
        [this](int milliseconds) { window_->StartTimer(milliseconds); });

    setup.show_error = parts_.show_error;
    setup.show_information = parts_.show_information;
    setup.tray_icon = tray_icon_.get();
    setup.end_application = [this] { EndApplication(); };
    form_ = std::make_unique<TfmHTTPServerMain>(std::move(setup));
    // Workers append under the list's lock; the window is only woken, never touched, from there.
    const auto feed_into = [this](LogFeed& feed) {
        return [this, &feed](std::string_view line) {
            if (feed.Push(line)) window_->Wake();
        };
    };
    form_->RequestLog().SetSink(feed_into(request_feed_));
    form_->SessionList().SetSink(feed_into(session_feed_));
    form_->FormCreate();
    // Without a notification area the window is the operator's only way in.
    if (!tray_icon_ || !tray_icon_->InNotificationArea()) form_->Show1Click();
    ShowState();
}

DesktopFrontEnd::~DesktopFrontEnd() {
    if (!form_) return;
    form_->FormDestroy();
    // Requests still running may append after this; their lines go nowhere.
    form_->RequestLog().SetSink(nullptr);
    form_->SessionList().SetSink(nullptr);
    form_.reset();
    tray_icon_.reset();
}

int DesktopFrontEnd::Run() {
    return window_->RunMessageLoop();
}

host::OperatorWindowEvents DesktopFrontEnd::WindowEvents() {
    // Each handler changes the main window object; the controls then show what it holds.
    const auto then_show = [this](auto handler) {
        return [this, handler](auto... arguments) {
            if (!form_) return;
            handler(arguments...);
            ShowState();
        };
    };
    host::OperatorWindowEvents events;
    events.check_box_clicked =
        then_show([this](OperatorControl box, bool checked) { CheckBoxClicked(box, checked); });
    events.key_typed = [this](OperatorControl field, char key) {
        return field != OperatorControl::Port || edPortKeyPress(key);
    };
    events.text_changed = then_show([this](OperatorControl field, std::string text) {
        if (field == OperatorControl::Port) {
            edPortChange(std::move(text));
        } else if (field == OperatorControl::Root) {
            form_->edRoot.Text = std::move(text);
        }
    });
    events.field_left = then_show([this](OperatorControl field) {
        if (field == OperatorControl::Port) edPortExit();
    });
    events.session_list_double_clicked = then_show([this] { form_->lbSessionListDblClick(); });
    events.close_requested = then_show([this] { form_->Close(); });
    events.minimize_requested = then_show([this] { form_->ApplicationMinimize(); });
    events.woken = [this] {
        if (pacer_) pacer_->LinesWaiting();
    };
    events.timer_elapsed = [this] {
        if (pacer_) pacer_->TimerElapsed();
    };
    return events;
}

platform::TrayIconEvents DesktopFrontEnd::TrayEvents() {
    platform::TrayIconEvents events;
    events.mouse = [this](platform::TrayMouse mouse) {
        if (!tray_icon_ || !form_) return;
        tray_icon_->HandleMouse(mouse);
        if (form_) ShowState();
    };
    events.taskbar_created = [this] {
        if (tray_icon_) tray_icon_->HandleTaskbarCreated();
    };
    events.timer_elapsed = [this](platform::TrayTimer timer) {
        if (!tray_icon_ || !form_) return;
        tray_icon_->HandleTimer(timer);
        ShowState();
    };
    events.menu_item_chosen = [this](int item) {
        if (!tray_icon_ || !form_) return;
        tray_icon_->HandleMenuItem(item);
        if (form_) ShowState();
    };
    return events;
}

void DesktopFrontEnd::CheckBoxClicked(OperatorControl box, bool checked) {
    switch (box) {
        case OperatorControl::Active:
            if (form_->cbActive.Enabled) form_->SetActive(checked);
            break;
        case OperatorControl::Authentication:
            if (form_->cbAuthentication.Enabled) form_->cbAuthentication.Checked = checked;
            break;
        case OperatorControl::EnableLog:
            if (form_->cbEnableLog.Enabled) form_->cbEnableLog.Checked = checked;
            break;
        default:
            break;
    }
}

bool DesktopFrontEnd::edPortKeyPress(char key) {
    return IsPortKeyAccepted(key);
}

void DesktopFrontEnd::edPortChange(std::string text) {
    form_->SetPortText(text);
}

void DesktopFrontEnd::edPortExit() {
    form_->edPort.Text = PortTextOnExit(form_->edPort.Text);
}

std::vector<platform::TrayMenuItem> DesktopFrontEnd::TrayMenuItems() const {
    const auto item = [](const TfmHTTPServerMain::MenuItem& menu_item, bool is_default = false) {
        return platform::TrayMenuItem{menu_item.Caption, menu_item.Enabled, is_default};
    };
    return {item(form_->Show1, true), item(form_->Installservice1), item(form_->Uninstallservice1),
            item(form_->Startservice1), item(form_->Exit1)};
}

void DesktopFrontEnd::TrayMenuItemClick(int item) {
    switch (static_cast<TrayMenu>(item)) {
        case TrayMenu::Show:
            form_->Show1Click();
            break;
        case TrayMenu::InstallService:
            form_->Installservice1Click();
            break;
        case TrayMenu::UninstallService:
            form_->Uninstallservice1Click();
            break;
        case TrayMenu::StartService:
            form_->Startservice1Click();
            break;
        case TrayMenu::Exit:
            form_->Exit1Click();
            break;
    }
}

void DesktopFrontEnd::EndApplication() {
    window_->Quit(0);
}

void DesktopFrontEnd::RefreshLogs() {
    const auto show = [this](host::OperatorLog log, LogFeed& feed) {
        const host::LogListUpdate update = feed.Take();
        if (update.reset || !update.lines.empty()) window_->UpdateLog(log, update, kLogListLines);
    };
    show(host::OperatorLog::Request, request_feed_);
    show(host::OperatorLog::Session, session_feed_);
}

void DesktopFrontEnd::ShowState() {
    const TfmHTTPServerMain& form = *form_;
    // The product's name first, as Explorer's taskbar and Alt-Tab show it; the state may name a
    // folder as the file names' charset holds it, and the caption is UTF-8.
    const mail::CharsetId names = mail::CharsetFromName(platform::FileNameCharset());
    window_->SetCaption(std::string(kProductName) + " \u2014 " +
                        mail::ConvertCharsetText(form.Caption, names, mail::CharsetId::kUtf8));
    window_->SetStatusText(form.StatusText);
    const auto show_field = [this](OperatorControl control, const TfmHTTPServerMain::EditField& field) {
        window_->SetText(control, field.Text);
        window_->SetEnabled(control, field.Enabled);
    };
    const auto show_box = [this](OperatorControl control, const TfmHTTPServerMain::CheckBox& box) {
        window_->SetChecked(control, box.Checked);
        window_->SetEnabled(control, box.Enabled);
    };
    show_field(OperatorControl::Port, form.edPort);
    show_field(OperatorControl::Root, form.edRoot);
    show_box(OperatorControl::Active, form.cbActive);
    show_box(OperatorControl::Authentication, form.cbAuthentication);
    show_box(OperatorControl::EnableLog, form.cbEnableLog);
    if (form.Visible != window_visible_) {
        window_visible_ = form.Visible;
        if (window_visible_) {
            window_->Show();
        } else {
            window_->Hide();
        }
    }
}

int RunDesktop(const ConsoleOptions& options, const std::string& executable_path) {
    DesktopFrontEnd front_end(SetupFromOptions(options, executable_path), MakeDesktopParts());
    if (!front_end.ok()) {
        platform::AttachToParentConsole();
        return RunConsole(options, executable_path);
    }
    return front_end.Run();
}

}  // namespace host
