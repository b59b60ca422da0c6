#pragma once

// Control ids of the wizard's steps (the header's and footer's are in
// WizardWindow). Tests find the controls by these ids.

#include <array>
#include <string_view>

namespace bridge::desktop::win32::ids {

inline constexpr int kStepTitle = 200;
inline constexpr int kSubtitle = 201;
inline constexpr int kResult = 202;       // the test's and the registration's line
inline constexpr int kFeatureLine = 210;  // welcome lines: 210 to 213
inline constexpr int kWarning = 300;      // validation messages: 300, 301, ...

// Company step.
inline constexpr int kCompanyName = 400;
inline constexpr int kSlug = 401;
inline constexpr int kSlugStatus = 402;
inline constexpr int kCity = 403;
inline constexpr int kCompanyEmail = 404;
inline constexpr int kCompanyType = 405;
inline constexpr int kAdminName = 406;
inline constexpr int kAdminEmail = 407;
inline constexpr int kPassword = 408;
inline constexpr int kSection = 409;
inline constexpr int kFieldLabel = 450;  // a field's label: kFieldLabel + (field id - 400)

// Mode step: one radio button and one description per mode, in menu order.
inline constexpr int kModeRadio = 500;
inline constexpr int kModeDescription = 510;
inline constexpr std::array<std::string_view, 3> kModes{"vps_only", "bridge_sage", "bridge_nuv"};

// SQL step.
inline constexpr int kServer = 600;
inline constexpr int kDatabase = 601;
inline constexpr int kTrusted = 602;
inline constexpr int kSqlUser = 603;
inline constexpr int kSqlPassword = 604;
inline constexpr int kDatabaseHint = 605;

}  // namespace bridge::desktop::win32::ids
