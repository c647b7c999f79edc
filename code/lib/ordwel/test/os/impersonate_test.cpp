// SPDX-License-Identifier: MIT
#include <ordwel/impersonate.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <ordwel/es.h>

#include "platform/impersonate.h"
#include "support/test_support.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace ordwel;

// A backend that records the calls and fails where a test asks it to.
struct fake {
    static inline std::vector<std::string> calls;
    static inline bool fail_logon = false;
    static inline bool fail_duplicate = false;
    static inline bool fail_impersonate = false;
    static inline bool fail_revert = false;
    static inline int copies_open = 0;

    // The platform's "access denied", and its text as the logon texts carry it.
#if defined(_WIN32)
    static constexpr unsigned long k_denied = 5;
    static inline std::string const k_denied_text = "Access denied";
#else
    static constexpr unsigned long k_denied = EACCES;
    static inline std::string const k_denied_text = "Permission denied";
#endif
    static platform::status outcome(bool a_fail)
    {
        return a_fail ? platform::status_failed(k_denied) : platform::status_done();
    }

    static platform::status logon_user(char const *a_user, char const *a_domain, char const *a_password,
                                       std::intptr_t &a_token)
    {
        calls.push_back(std::string("logon ") + a_domain + "\\" + a_user + " " + a_password);
        a_token = 100 + static_cast<std::intptr_t>(calls.size());
        return outcome(fail_logon);
    }
    static platform::status duplicate_token(std::intptr_t a_token, std::intptr_t &a_copy)
    {
        calls.push_back("duplicate " + std::to_string(a_token));
        a_copy = 1000 + static_cast<std::intptr_t>(calls.size());
        if (!fail_duplicate) {
            ++copies_open;
        }
        return outcome(fail_duplicate);
    }
    static platform::status impersonate(std::intptr_t)
    {
        calls.push_back("impersonate");
        return outcome(fail_impersonate);
    }
    static platform::status revert()
    {
        calls.push_back("revert");
        return outcome(fail_revert);
    }
    static void close_copy(std::intptr_t)
    {
        --copies_open;
    }
};

class impersonate : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = platform::impersonate_backend();
        platform::impersonate_backend() = {fake::logon_user, fake::duplicate_token, fake::impersonate, fake::revert,
                                           fake::close_copy};
        fake::calls.clear();
        fake::fail_logon = fake::fail_duplicate = fake::fail_impersonate = fake::fail_revert = false;
        fake::copies_open = 0;
    }
    void TearDown() override { platform::impersonate_backend() = m_saved; }

    platform::impersonate_calls m_saved{};
};

TEST_F(impersonate, url_parts_become_the_logon)
{
    struct row {
        std::string url;
        std::string logon; // what LogonUserA is given: domain\user password
        std::string host;
        std::string domain;
        std::string user;
    };
    std::vector<row> const l_rows = {
        {"smb://me:pw@files.example/share", "logon FILES.EXAMPLE\\me pw", "FILES.EXAMPLE", "FILES.EXAMPLE", "me"},
        {"smb://corp;me:pw@host/share", "logon corp\\me pw", "HOST", "corp", "me"},
        {"smb://corp%2fme:pw@host/share", "logon corp\\me pw", "HOST", "corp", "me"},
        {"smb://corp%2fme%2fextra:pw@host/s", "logon corp\\me pw", "HOST", "corp", "me"},
        {"smb://m%20e:p%40w@host/s", "logon HOST\\m e p@w", "HOST", "HOST", "m e"},
    };
    for (row const &l_row : l_rows) {
        fake::calls.clear();
        impersonate_user l_user;
        l_user.set_url(l_row.url);
        l_user.logon();
        impersonate_credentials l_credentials;
        ASSERT_TRUE(impersonate_thread_credentials(l_credentials)) << l_row.url;
        l_user.logoff();
        ASSERT_FALSE(fake::calls.empty());
        EXPECT_EQ(fake::calls[0], l_row.logon) << l_row.url;
        EXPECT_EQ(l_credentials.host, l_row.host) << l_row.url;
        EXPECT_EQ(l_credentials.domain, l_row.domain) << l_row.url;
        EXPECT_EQ(l_credentials.user, l_row.user) << l_row.url;
    }
}

TEST_F(impersonate, the_url_loses_its_parameters)
{
    impersonate_user l_user;
    l_user.set_url("smb://me:pw@host/share;mode=rw");
    l_user.logon();
    impersonate_credentials l_credentials;
    ASSERT_TRUE(impersonate_thread_credentials(l_credentials));
    EXPECT_EQ(l_credentials.url, "smb://me:pw@host/share");
    EXPECT_EQ(l_credentials.password, "pw");
    l_user.logoff();
}

TEST_F(impersonate, without_a_user_nothing_reaches_the_platform)
{
    impersonate_user l_idle;
    l_idle.logon();
    l_idle.logoff();
    impersonate_user l_user;
    l_user.set_url("smb://host/share");
    {
        scoped_impersonate_user l_guard(l_user);
        impersonate_credentials l_credentials;
        EXPECT_FALSE(impersonate_thread_credentials(l_credentials));
    }
    EXPECT_TRUE(fake::calls.empty());
}

TEST_F(impersonate, a_user_needs_a_host_then_a_password)
{
    struct row {
        std::string url;
        std::string text;
    };
    std::vector<row> const l_rows = {
        {"smb://me:pw@/share", "host is empty, unable to login"},
        {"smb://me@host/share", "password is empty, unable to login"},
        {"smb://corp%2fme@host/share", "password is empty, unable to login"},
    };
    for (row const &l_row : l_rows) {
        impersonate_user l_user;
        EXPECT_EQ(ordwel_test::raised_text<es::arg>([&] { l_user.set_url(l_row.url); }), l_row.text) << l_row.url;
        // The fields are filled all the same, and logon tries with what it has.
        l_user.logon();
        l_user.logoff();
    }
    EXPECT_EQ(fake::calls.size(), 4u * l_rows.size());
}

TEST_F(impersonate, the_token_is_taken_once_and_copied_for_each_logon)
{
    impersonate_user l_user;
    l_user.set_url("smb://me:pw@host/share");
    impersonate_credentials l_first;
    impersonate_credentials l_second;
    {
        scoped_impersonate_user l_guard(l_user);
        ASSERT_TRUE(impersonate_thread_credentials(l_first));
    }
    EXPECT_FALSE(impersonate_thread_credentials(l_second));
    {
        scoped_impersonate_user l_guard(l_user);
        ASSERT_TRUE(impersonate_thread_credentials(l_second));
    }
    EXPECT_EQ(l_first.token, l_second.token);
    std::vector<std::string> const l_expected = {"logon HOST\\me pw", "duplicate 101", "impersonate", "revert",
                                                 "duplicate 101",     "impersonate",   "revert"};
    EXPECT_EQ(fake::calls, l_expected);
    EXPECT_EQ(fake::copies_open, 0);

    // A copy of the object shares the token; new credentials on it keep using that token.
    impersonate_user l_copy(l_user);
    l_copy.set_url("smb://other:pw2@elsewhere/share");
    fake::calls.clear();
    l_copy.logon();
    l_copy.logoff();
    EXPECT_EQ(fake::calls.front(), "duplicate 101");
    // A URL without a user does not undo an earlier need of a logon.
    l_copy.set_url("smb://host/share");
    fake::calls.clear();
    l_copy.logon();
    l_copy.logoff();
    EXPECT_EQ(fake::calls.size(), 3u);
}

TEST_F(impersonate, failures_name_the_host_and_the_reason_never_the_secret)
{
    impersonate_user l_user;
    l_user.set_url("smb://me:secret@host/share");
    auto const l_logon = [&] { return ordwel_test::raised_text<es::call>([&] { l_user.logon(); }); };

    fake::fail_logon = true;
    EXPECT_EQ(l_logon(), "unable to logon to host: 'HOST'. logon error: '" + fake::k_denied_text + "'");
    fake::fail_logon = false;

    fake::fail_duplicate = true;
    EXPECT_EQ(l_logon(), "unable to logon to host: 'HOST'. duplication error: '" + fake::k_denied_text + "'");
    fake::fail_duplicate = false;

    fake::fail_impersonate = true;
    EXPECT_EQ(l_logon(), "unable to logon to host: 'HOST'. update credentials error: '" + fake::k_denied_text + "'");
    fake::fail_impersonate = false;
    EXPECT_EQ(fake::copies_open, 0);
    impersonate_credentials l_credentials;
    EXPECT_FALSE(impersonate_thread_credentials(l_credentials));

    fake::fail_revert = true;
    EXPECT_EQ(ordwel_test::raised_text<es::call>([&] { l_user.logoff(); }),
              "unable to logoff share: 'HOST'. revert credentials error: '" + fake::k_denied_text + "'");
}

TEST_F(impersonate, a_failed_logon_leaves_no_guard)
{
    impersonate_user l_user;
    l_user.set_url("smb://me:pw@host/share");
    fake::fail_logon = true;
    EXPECT_THROW(scoped_impersonate_user l_guard(l_user), es::call);
    EXPECT_EQ(fake::calls.size(), 1u);
}

TEST_F(impersonate, credentials_belong_to_the_calling_thread)
{
    impersonate_user l_user;
    l_user.set_url("smb://me:pw@host/share");
    scoped_impersonate_user l_guard(l_user);
    bool l_seen_elsewhere = true;
    std::thread l_other([&] {
        impersonate_credentials l_credentials;
        l_seen_elsewhere = impersonate_thread_credentials(l_credentials);
    });
    l_other.join();
    EXPECT_FALSE(l_seen_elsewhere);
}

// The platform's own calls, without the fake: a new-credentials logon accepts any credentials.
// Wine's logon hands out a token that nothing else accepts, so there the failure's text is what
// can be checked.
TEST(impersonate_platform, logon_and_logoff_with_the_real_calls)
{
    impersonate_user l_user;
    l_user.set_url("smb://nobody:nothing@localhost/share");
    try {
        scoped_impersonate_user l_guard(l_user);
        impersonate_credentials l_credentials;
        ASSERT_TRUE(impersonate_thread_credentials(l_credentials));
        EXPECT_EQ(l_credentials.host, "LOCALHOST");
        EXPECT_NE(l_credentials.token, 0);
    } catch (es::call const &l_error) {
#if defined(_WIN32)
        std::string const l_text = l_error.what();
        EXPECT_EQ(l_text.rfind("unable to logon to host: 'LOCALHOST'. ", 0), 0u) << l_text;
        EXPECT_EQ(l_text.find("nothing"), std::string::npos) << l_text;
        EXPECT_EQ(l_text.find("nobody"), std::string::npos) << l_text;
#else
        ADD_FAILURE() << l_error.what();
#endif
    }
    impersonate_credentials l_credentials;
    EXPECT_FALSE(impersonate_thread_credentials(l_credentials));
}

} // namespace
