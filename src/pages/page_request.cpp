// What every page builder of one request works with.
#include "pages/page_request.h"

#include "http/auth.h"

namespace pages {

PageRequest::PageRequest(corvane::CorvaneContext& corvane_in, const corvane::CorvaneSettings& settings_in,
                         const http::Request& request, bool module_pause_control_in,
                         const mail::MailLocale* mail_locale_in, int log_cut_in)
    : corvane(corvane_in),
      settings(settings_in),
      current_user(request.current_user),
      administrator(request.administrator),
      method(http::MethodOf(request)),
      module_pause_control(module_pause_control_in),
      mail_locale(mail_locale_in),
      log_cut(log_cut_in),
      peer_address(request.client_ip),
      signed_in(request.signed_in) {}

PageRequest::PageRequest(corvane::CorvaneContext& corvane_in, const corvane::CorvaneSettings& settings_in,
                         std::string_view current_user_in, bool module_pause_control_in,
                         const mail::MailLocale* mail_locale_in, int log_cut_in)
    : corvane(corvane_in),
      settings(settings_in),
      current_user(current_user_in),
      administrator(http::IsAdministrator(current_user_in, settings_in.PostmasterName)),
      module_pause_control(module_pause_control_in),
      mail_locale(mail_locale_in),
      log_cut(log_cut_in) {}

mail::MailLocale MailLocaleOf(const PageRequest& request) {
    mail::MailLocale locale =
        request.mail_locale ? *request.mail_locale : mail::SystemMailLocale(request.corvane.machine.clock);
    if (request.page_charset) locale.page_charset = request.page_charset;
    return locale;
}

mail::CharsetId FilesCharsetOf(const PageRequest& request) {
    return request.mail_locale ? request.mail_locale->system_charset : mail::CurrentCharset();
}

}  // namespace pages
