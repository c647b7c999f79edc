// SPDX-License-Identifier: MIT
#include <ordwel/url.h>
#include <ordwel/url_parts.h>

#include <ordwel/string_helpers.h>
#include <ordwel/strutil.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace ordwel;
using kvmap = std::map<std::string, std::string>;

// Every part of a URL as the getters see it, undecoded, in the order of the part enumeration below.
using parts = std::array<std::string, 11>;

parts parts_of(std::string const &a_url)
{
    return parts{url_scheme(a_url),         url_authority(a_url, false), url_domain(a_url, false),
                 url_user(a_url, false),    url_password(a_url, false),  url_host(a_url),
                 url_service(a_url, false), url_path(a_url, false),      url_params(a_url, false),
                 url_query(a_url, false),   url_fragment(a_url, false)};
}

TEST(url, getters_divide_the_text)
{
    struct row {
        char const *text;
        parts expected;
    } const l_rows[] = {
        {"", {}},
        {"scheme:", {"scheme"}},
        {"scheme://", {"scheme"}},
        {"scheme://host", {"scheme", "host", "", "", "", "host"}},
        {"scheme:///dir/file", {"scheme", "", "", "", "", "", "", "/dir/file"}},
        {"scheme:/dir/file", {"scheme", "", "", "", "", "", "", "/dir/file"}},
        {"scheme:dir/file", {"scheme", "", "", "", "", "", "", "dir/file"}},
        {"//host/dir", {"", "host", "", "", "", "host", "", "/dir"}},
        {"dir/a:b", {"", "", "", "", "", "", "", "dir/a:b"}},
        {"host:1234/dir", {"host", "", "", "", "", "", "", "1234/dir"}},
        {":x", {"", "", "", "", "", "", "", "x"}},
        {"a#b:c", {"", "", "", "", "", "", "", "a", "", "", "b:c"}},
        {"mailto:user@host", {"mailto", "", "", "", "", "", "", "user@host"}},
        {"C:\\dir\\file", {"C", "", "", "", "", "", "", "\\dir\\file"}},
        {"\\\\host\\share\\dir", {"", "", "", "", "", "", "", "\\\\host\\share\\dir"}},
        {"x://user@[::1]:80/p", {"x", "user@[::1]:80", "", "user", "", "::1", "80", "/p"}},
        {"x://[::1", {"x", "[::1", "", "", "", "::1"}},
        {"x://a@b@c/", {"x", "a@b@c", "", "a@b", "", "c", "", "/"}},
        {"x://host:1:2/", {"x", "host:1:2", "", "", "", "host", "1:2", "/"}},
        {"x://host;p/q", {"x", "host;p", "", "", "", "host;p", "", "/q"}},
        {"x://u@h;p/q", {"x", "u@h", "", "u", "", "h", "", "", "p/q"}},
        {"x://dom;@host/", {"x", "dom;@host", "dom", "", "", "host", "", "/"}},
        {"x://;user@host/", {"x", ";user@host", "", "user", "", "host", "", "/"}},
        {"x://host?q", {"x", "host", "", "", "", "host", "", "", "", "q"}},
        {"x:/p;a;b?c?d#e#f", {"x", "", "", "", "", "", "", "/p", "a;b", "c?d", "e#f"}},
        {"x://h/p;a=1?b;c", {"x", "h", "", "", "", "h", "", "/p", "a=1", "b;c"}},
        {"scheme://dom;user@host:1234/dir/file.ext;x=1?a=b#c",
         {"scheme", "dom;user@host:1234", "dom", "user", "", "host", "1234", "/dir/file.ext", "x=1", "a=b", "c"}},
        // User information: only the first ':' divides, only the last '@' ends it.
        {"x://us@er:pa:ss@host:8/", {"x", "us@er:pa:ss@host:8", "", "us@er", "pa:ss", "host", "8", "/"}},
        {"x://d;u:@h", {"x", "d;u:@h", "d", "u", "", "h"}},
        {"x://[]/p", {"x", "[]", "", "", "", "[]", "", "/p"}},
        {"x://[a]b]:1", {"x", "[a]b]:1", "", "", "", "a]b", "1"}},
        // A delimiter of the authority that is found only inside the fragment leaves the
        // authority running up to the '#'.
        {"x://host#f/g", {"x", "host", "", "", "", "host", "", "", "", "", "f/g"}},
        {"x://[::1#]/", {"x", "[::1", "", "", "", "::1", "", "", "", "", "]/"}},
        // An '@' in front of the authority is no end of the user information.
        {"a@b://h/p", {"a@b", "h", "", "", "", "h", "", "/p"}},
        {"a@b:x", {"a@b", "", "", "", "", "", "", "x"}},
        {"a?b:c", {"a?b", "", "", "", "", "", "", "c"}},
    };
    for (row const &l_row : l_rows) {
        SCOPED_TRACE(l_row.text);
        EXPECT_EQ(parts_of(l_row.text), l_row.expected);
    }
}

// The getters read the first 64 bytes of a text in one way, longer stretches in another, and the
// first 256 bytes differently from the rest. Each '*' of a row stands for a run of 'x' of one
// length, from none to far beyond 256 bytes, in the text and in the parts alike: every part ends
// where it ended, wherever its delimiters come to lie.
TEST(url, getters_divide_the_text_wherever_the_delimiters_lie)
{
    struct row {
        char const *text;
        parts expected;
    } const l_rows[] = {
        {"s*://d*;u*:p*@[::*]:8*/a*;b*?q*#f*",
         {"s*", "d*;u*:p*@[::*]:8*", "d*", "u*", "p*", "::*", "8*", "/a*", "b*", "q*", "f*"}},
        {"s://u*@h*;p*/q", {"s", "u*@h*", "", "u*", "", "h*", "", "", "p*/q"}},
        {"s://h*;p*/q*#", {"s", "h*;p*", "", "", "", "h*;p*", "", "/q*"}},
        {"s://a*@b*@[c*/d*:e", {"s", "a*@b*@[c*/d*:e", "", "a*@b*", "", "c*/d*:e"}},
        {"s://[:*#]*/@", {"s", "[:*", "", "", "", ":*", "", "", "", "", "]*/@"}},
        {"s://h*#a/b", {"s", "h*", "", "", "", "h*", "", "", "", "", "a/b"}},
        {"p*/a:b@c", {"", "", "", "", "", "", "", "p*/a:b@c"}},
        {"s:x*//h", {"s", "", "", "", "", "", "", "x*//h"}},
    };
    auto const l_padded = [](std::string a_text, std::size_t a_run) {
        for (std::size_t l_at = a_text.find('*'); l_at != std::string::npos; l_at = a_text.find('*', l_at + a_run)) {
            a_text.replace(l_at, 1, std::string(a_run, 'x'));
        }
        return a_text;
    };
    for (row const &l_row : l_rows) {
        for (std::size_t l_run = 0; l_run < 300; l_run += l_run < 70 ? 1 : 7) {
            parts l_expected;
            for (std::size_t l_part = 0; l_part < l_expected.size(); ++l_part) {
                l_expected[l_part] = l_padded(l_row.expected[l_part], l_run);
            }
            std::string const l_text = l_padded(l_row.text, l_run);
            ASSERT_EQ(parts_of(l_text), l_expected) << l_text;
        }
    }
}

TEST(url, scheme_specific_part_keeps_the_fragment)
{
    struct row {
        char const *text, *expected;
    } const l_rows[] = {
        {"", ""},           {"scheme:", ""},      {"x://h/p#f", "//h/p#f"}, {":x", "x"}, {"dir/a:b", "dir/a:b"},
        {"a#b:c", "a#b:c"}, {"graph:a#b", "a#b"},
    };
    for (row const &l_row : l_rows) {
        EXPECT_EQ(uri_scheme_specific(l_row.text), l_row.expected) << l_row.text;
        EXPECT_EQ(uri_scheme(l_row.text), url_scheme(l_row.text));
        EXPECT_EQ(uri_new_scheme(l_row.text, "s"), url_new_scheme(l_row.text, "s"));
    }
}

TEST(url, decode_table)
{
    struct row {
        std::string text, expected;
    } const l_rows[] = {
        {"", ""},
        {"%", "%"},
        {"%4", "%4"},
        {"%41", "A"},
        {"%41%4", "A%4"},
        {"%00", "%00"}, // a zero byte is never written
        {"%zz", "%zz"},
        {"%4z", "@"}, // a non-digit counts as 0
        {"%z4", std::string("\x04", 1)},
        {"%%41", "\x04"
                 "1"}, // the second '%' is a digit of value 0
        {"a+b", "a+b"},
        {"%ff%FF", "\xff\xff"},
        {"100%", "100%"},
        {"%0%41", "%0A"},
        {std::string("a\0%41", 5), std::string("a\0A", 3)},
    };
    for (row const &l_row : l_rows) {
        EXPECT_EQ(url_decode(l_row.text), l_row.expected) << l_row.text;
        EXPECT_LE(url_decode(l_row.text).size(), l_row.text.size());
    }
}

TEST(url, encode_table)
{
    struct row {
        std::string text;
        bool slash;
        std::string expected;
    } const l_rows[] = {
        {"", false, ""},
        {"a b/c", false, "a%20b/c"},
        {"a b/c", true, "a%20b%2fc"},
        {"AZaz09!$&'()+,-./=_", false, "AZaz09!$&'()+,-./=_"},
        {" \"#%*:;<>?@[\\]^`{|}~", false, "%20%22%23%25%2a%3a%3b%3c%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d%7e"},
        {std::string("\0\x1f\x7f", 3), false, "%00%1f%7f"},
        {"\xc3\xa9\xff", false, "%c3%a9%ff"},
    };
    for (row const &l_row : l_rows) {
        EXPECT_EQ(url_encode(l_row.text, l_row.slash), l_row.expected) << l_row.text;
    }
    // Every byte but NUL comes back from its encoding; the result is at most three times as long.
    std::string l_all;
    for (int l_byte = 1; l_byte < 256; ++l_byte) {
        l_all.push_back(static_cast<char>(l_byte));
    }
    for (bool const l_slash : {false, true}) {
        std::string const l_encoded = url_encode(l_all, l_slash);
        EXPECT_LE(l_encoded.size(), 3 * l_all.size());
        EXPECT_EQ(l_encoded.find_first_of("ABCDEF", l_encoded.find('%')), l_encoded.find_first_of("ABCDEF"));
        EXPECT_EQ(url_decode(l_encoded), l_all);
    }
}

TEST(url, kvmap_getters_split_before_they_decode)
{
    EXPECT_EQ(url_query_kvmap("x:?a=1&b=%41", true, '&', '='), (kvmap{{"a", "1"}, {"b", "A"}}));
    EXPECT_EQ(url_query_kvmap("x:?a=1&b=%41", false, '&', '='), (kvmap{{"a", "1"}, {"b", "%41"}}));
    EXPECT_EQ(url_query_kvmap("x:?a%3d1=2&b%26c=3", true, '&', '='), (kvmap{{"a=1", "2"}, {"b&c", "3"}}));
    // Keys that decode alike: the last in the text wins, whatever their encoded order.
    EXPECT_EQ(url_query_kvmap("x:?b=1&%62=2", true, '&', '='), (kvmap{{"b", "2"}}));
    EXPECT_EQ(url_query_kvmap("x:?%62=1&b=2", true, '&', '='), (kvmap{{"b", "2"}}));
    EXPECT_EQ(url_query_kvmap("x:/p", true, '&', '='), kvmap{});
    EXPECT_EQ(url_params_kvmap("x://h/p;a=1;b=%20?q=2", true, ';', '='), (kvmap{{"a", "1"}, {"b", " "}}));
    EXPECT_EQ(url_fragment_kvmap("x:/p?q=1#t=10,20&x", true, '&', '='), (kvmap{{"t", "10,20"}, {"x", ""}}));

    kvmap l_out{{"a", "old"}, {"z", "kept"}};
    url_query_kvmap(l_out, "x:?a=new&b=2", false, '&', '=');
    EXPECT_EQ(l_out, (kvmap{{"a", "new"}, {"b", "2"}, {"z", "kept"}}));
    url_params_kvmap(l_out, "x:/p;c", false, ';', '=');
    url_fragment_kvmap(l_out, "x:#d=%34", true, '&', '=');
    EXPECT_EQ(l_out, (kvmap{{"a", "new"}, {"b", "2"}, {"c", ""}, {"d", "4"}, {"z", "kept"}}));
}

// Without any '%' decoding changes nothing: the decoding split must cut exactly where the plain one does.
TEST(url, decoding_split_cuts_like_the_plain_one)
{
    char const *const l_texts[] = {"",    "a",     "a=1&b=2", "a=1&&b", "&",     "=",    "a=b=c&d",
                                   "&a&", "==&==", "a&b=",    "=v",     "a=1&a", "k=&k", "\xff=\x80&;"};
    for (char const *const l_text : l_texts) {
        for (char const l_kv : {'=', '&', '\0', ';'}) {
            std::string const l_url = std::string("x:?") + l_text;
            EXPECT_EQ(url_query_kvmap(l_url, true, '&', l_kv), strutil::kvmap_with_kvstr(l_text, '&', l_kv))
                << l_text << " kv " << static_cast<int>(l_kv);
            EXPECT_EQ(url_query_kvmap(l_url, false, '&', l_kv), strutil::kvmap_with_kvstr(l_text, '&', l_kv));
        }
    }
}

TEST(url, split_scheme_keeps_the_separator_behind)
{
    using pair = std::pair<std::string, std::string>;
    EXPECT_EQ(split_scheme("a=b", '='), pair("a", "=b"));
    EXPECT_EQ(split_scheme("abc", '='), pair("abc", ""));
    EXPECT_EQ(split_scheme("", ':'), pair("", ""));
    EXPECT_EQ(split_scheme(":x:y", ':'), pair("", ":x:y"));
    EXPECT_EQ(split_scheme("http://h", ':'), pair("http", "://h"));
}

// --- Editing ------------------------------------------------------------------------------------

// The parts in the order of the parts table, and the scheme-specific part behind them.
enum class part { scheme, authority, domain, user, password, host, service, path, params, query, fragment, specific };

// Every part through its entry of the parts table, the scheme-specific part through its uri_ forms.
url_part const &entry_of(part a_part)
{
    return k_url_parts[static_cast<int>(a_part)];
}

char const *name_of(part a_part)
{
    return a_part == part::specific ? "specific" : entry_of(a_part).m_name;
}

std::string &set_part(std::string &a_url, part a_part, std::string const &a_value, bool a_encode)
{
    return a_part == part::specific ? uri_set_scheme_specific(a_url, a_value)
                                    : entry_of(a_part).m_set(a_url, a_value, a_encode);
}

std::string new_part(std::string const &a_url, part a_part, std::string const &a_value, bool a_encode)
{
    return a_part == part::specific ? uri_new_scheme_specific(a_url, a_value)
                                    : entry_of(a_part).m_new(a_url, a_value, a_encode);
}

std::string get_part(std::string const &a_url, part a_part, bool a_decode)
{
    return a_part == part::specific ? uri_scheme_specific(a_url) : entry_of(a_part).m_get(a_url, a_decode);
}

struct edit_row {
    char const *url;
    part which;
    char const *value, *expected;
};

void check_edits(edit_row const *a_begin, edit_row const *a_end)
{
    for (edit_row const *l_row = a_begin; l_row != a_end; ++l_row) {
        SCOPED_TRACE(std::string(l_row->url) + " " + name_of(l_row->which) + " '" + l_row->value + "'");
        // Plain letters and digits read the same encoded or not.
        for (bool const l_encode : {false, true}) {
            std::string l_url = l_row->url;
            EXPECT_EQ(&set_part(l_url, l_row->which, l_row->value, l_encode), &l_url);
            EXPECT_EQ(l_url, l_row->expected);
            EXPECT_EQ(new_part(l_row->url, l_row->which, l_row->value, l_encode), l_row->expected);
        }
    }
}

TEST(url_edit, setters_table)
{
    edit_row const l_rows[] = {
        {"scheme://host/dir", part::authority, "new", "scheme://new/dir"},
        {"scheme:/dir", part::authority, "new", "scheme://new/dir"},
        {"", part::authority, "new", "//new"},
        {"dir/file", part::authority, "new", "//new/dir/file"},
        {"scheme://host/dir", part::authority, "", "scheme:/dir"},
        {"scheme://host/dir", part::user, "U", "scheme://U@host/dir"},
        {"scheme://dom;user@host/dir", part::user, "U", "scheme://dom;U@host/dir"},
        {"scheme://user@host:1/dir", part::domain, "D", "scheme://D;user@host:1/dir"},
        {"scheme://host/dir", part::domain, "D", "scheme://D;@host/dir"},
        {"scheme://user@host:1/dir", part::host, "H", "scheme://user@H:1/dir"},
        {"scheme://host", part::host, "", "scheme:"},
        {"scheme://host/dir", part::service, "9", "scheme://host:9/dir"},
        {"scheme://host", part::path, "n", "scheme://host/n"},
        {"scheme://host", part::path, "/n", "scheme://host/n"},
        {"scheme:/dir", part::path, "n", "scheme:n"},
        {"scheme://h/p;a?q#f", part::path, "/n", "scheme://h/n;a?q#f"},
        {"scheme://h/p;a?q#f", part::path, "", "scheme://h;a?q#f"},
        {"scheme://host", part::params, "P", "scheme://host;P"},
        {"scheme://h/p;a?q#f", part::query, "Q", "scheme://h/p;a?Q#f"},
        {"", part::query, "Q", "?Q"},
        {"dir", part::fragment, "F", "dir#F"},
        {"scheme://host/dir", part::scheme, "s", "s://host/dir"},
        {"scheme://host/dir", part::scheme, "", "//host/dir"},
        {"scheme:", part::scheme, "", ""},
        {"scheme://h/p#f", part::specific, "z", "scheme:z"},
        {"/dir/file", part::specific, "z", "z"},
        // Passwords: an empty user in front, a new ':' behind a user, a replaced stretch, and a
        // removal that keeps user, '@' and host.
        {"scheme://host/dir", part::password, "pw", "scheme://:pw@host/dir"},
        {"scheme://user@host/dir", part::password, "pw", "scheme://user:pw@host/dir"},
        {"scheme://user:old@host/dir", part::password, "pw", "scheme://user:pw@host/dir"},
        {"scheme://user:@host/dir", part::password, "pw", "scheme://user:pw@host/dir"},
        {"scheme://dom;@host", part::password, "pw", "scheme://dom;:pw@host"},
    };
    check_edits(std::begin(l_rows), std::end(l_rows));
}

TEST(url_edit, setters_beyond_the_table)
{
    edit_row const l_rows[] = {
        // An empty authority with its "//" goes with any removal.
        {"scheme:///dir", part::authority, "", "scheme:/dir"},
        {"scheme:///dir", part::domain, "", "scheme:///dir"}, // no domain: nothing to remove
        {"scheme:///dir", part::user, "", "scheme:/dir"},
        {"scheme:///dir", part::host, "", "scheme:/dir"},
        {"scheme://u@", part::user, "", "scheme:"},
        {"scheme://:1/p", part::service, "", "scheme:/p"},
        // Removing what isn't there changes nothing.
        {"dir/file", part::authority, "", "dir/file"},
        {"dir/file", part::scheme, "", "dir/file"},
        {"x://h;?q", part::params, "", "x://h;?q"}, // the ';' belongs to the host
        {"x://:pw@host/p", part::user, "", "x://:pw@host/p"},
        {"x://@host/p", part::user, "", "x://host/p"},
        // Writing where there is no authority yet opens one in front of the path.
        {"dir/file", part::user, "U", "//U@/dir/file"},
        {"dir/file", part::service, "9", "//:9/dir/file"},
        {"dir", part::domain, "D", "//D;@/dir"},
        {"x:#f", part::host, "H", "x://H#f"},
        {"x://host#f", part::service, "9", "x://host:9#f"},
        {"x://[::1]:80/p", part::host, "[::2]", "x://[::2]:80/p"},
        {"x://[::1]/p", part::service, "80", "x://[::1]:80/p"},
        {"x://host:/p", part::service, "2", "x://host:2/p"},
        {"x://:pw@h", part::user, "U", "x://U:pw@h"},
        {"x://@h", part::user, "U", "x://U@h"},
        {"x://;@h", part::domain, "D", "x://D;@h"},
        {"x://u@h", part::host, "", "x://u@"},
        {"x://host:1", part::host, "H", "x://H:1"},
        {"x:/p;;a", part::params, "b", "x:/p;b"},
        {"x:#", part::fragment, "b", "x:#b"},
        {"x:/p#f", part::query, "b", "x:/p?b#f"},
        {"x:/p?q#f", part::params, "b", "x:/p;b?q#f"},
        {"dir/file", part::scheme, "s", "s:dir/file"},
        {"", part::scheme, "s", "s:"},
        {":x", part::scheme, "s", "s:x"},
        {":x", part::scheme, "", "x"},
        {"#a:b", part::scheme, "s", "s:#a:b"},
        {"", part::specific, "", ""},
        {"s:a#b", part::specific, "", "s:"},
    };
    check_edits(std::begin(l_rows), std::end(l_rows));
}

TEST(url_edit, host_without_brackets_cannot_be_read_back)
{
    // A host set without brackets can't be read back: the first ':' starts the service.
    std::string const l_bare = url_new_host("x://h/", "::1");
    EXPECT_EQ(l_bare, "x://::1/");
    EXPECT_EQ(url_host(l_bare), "");
    EXPECT_EQ(url_service(l_bare, false), ":1");
}

// Values full of delimiters and bytes above 127 come back from their part. NUL is left out: "%00"
// is never decoded.
TEST(url_edit, every_part_reads_back_what_was_set)
{
    std::string const l_bases[] = {
        "",
        "scheme:",
        "scheme://host",
        "scheme://dom;user:pw@host:1/p/q;a=1?b=2#c",
        "scheme:/dir",
        "dir/file",
        "x://[::1]:80/p",
        "x:///p",
        "x://u@h;p/q",
        "x://host#f",
    };
    std::string const l_values[] = {
        "v", "a b", "@:;/?#[]%", "%00%41", "\xc3\xa9\xff\x80", "x//y", "~!$&'()*+,=", ";", "[::1]", "%",
    };
    part const l_parts[] = {part::authority, part::domain, part::user,  part::password,
                            part::service,   part::params, part::query, part::fragment};
    // Params written straight behind an authority without '@' and without a path become host text.
    auto const l_params_stay_apart = [](std::string const &a_url) {
        return !url_path(a_url, false).empty() || url_authority(a_url, false).empty() ||
               url_authority(a_url, false).find('@') != std::string::npos;
    };
    for (std::string const &l_base : l_bases) {
        for (part const l_part : l_parts) {
            // The same holds for an authority written in front of such params.
            if ((l_part == part::params && !l_params_stay_apart(l_base)) ||
                (l_part == part::authority && l_base == "x://u@h;p/q")) {
                continue;
            }
            for (std::string const &l_value : l_values) {
                SCOPED_TRACE(l_base + " " + name_of(l_part) + " " + l_value);
                std::string const l_url = new_part(l_base, l_part, l_value, true);
                EXPECT_EQ(get_part(l_url, l_part, true), l_value) << l_url;
            }
        }
        // A path keeps its separators: it reads back when it is rooted (as behind an authority it
        // must be) and doesn't open with "//".
        for (std::string const l_value : {"/a b/c;d?e#f", "/\xc3\xa9/%41", "/", "/a:b/@"}) {
            SCOPED_TRACE(l_base + " path " + l_value);
            EXPECT_EQ(url_path(url_new_path(l_base, l_value, true), true), l_value);
        }
        for (std::string const l_value : {"h", "[fe80::1]", "a.b-c"}) {
            SCOPED_TRACE(l_base + " host " + l_value);
            EXPECT_EQ(url_host(url_new_host(l_base, l_value)), trimmed(l_value, "[]"));
        }
    }
}

TEST(url_edit, params_behind_a_bare_authority_read_as_host)
{
    // Without the user's '@' a ';' is no delimiter in the authority any more.
    std::string const l_without_user = url_new_user("s://u@h:1;a#f", "", false);
    EXPECT_EQ(l_without_user, "s://h:1;a#f");
    EXPECT_EQ(url_service(l_without_user, false), "1;a");

    std::string const l_url = url_new_params("scheme://host", "P", false);
    EXPECT_EQ(l_url, "scheme://host;P");
    EXPECT_EQ(url_host(l_url), "host;P");
    EXPECT_EQ(url_params(l_url, false), "");
}

// Removing one part leaves every other part as it was: no neighbour loses its delimiter.
TEST(url_edit, removals_keep_the_neighbours)
{
    std::string const l_urls[] = {
        "s://d;u:p@h:1/p;a?q#f", "s://u:p@h:1/p;a?q#f", "s://d;u@h/p?q",        "s://u@h:1/;a#f", "s://:p@h/p",
        "s://d;:p@h:1/p",        "s://h:1/p;a",         "s://[::1]:80/p;a?q#f", "s:/p;a?q#f",     "//u@h/p",
    };
    part const l_parts[] = {part::domain,  part::user,   part::password, part::host,
                            part::service, part::params, part::query,    part::fragment};
    for (std::string const &l_url : l_urls) {
        parts const l_before = parts_of(l_url);
        for (part const l_part : l_parts) {
            SCOPED_TRACE(l_url + " without " + name_of(l_part));
            std::string const l_removed = new_part(l_url, l_part, "", false);
            parts l_expected = l_before;
            l_expected[static_cast<int>(l_part)].clear();
            parts l_after = parts_of(l_removed);
            // The authority is the one part made of the others.
            l_after[1] = l_expected[1] = "";
            EXPECT_EQ(l_after, l_expected) << l_removed;
            EXPECT_LT(l_removed.size(), l_url.size() + (get_part(l_url, l_part, false).empty() ? 1 : 0));
        }
    }
}

TEST(url, protected_output_never_shows_a_password)
{
    struct row {
        char const *url, *expected;
    } const l_rows[] = {
        {"smb://dom;user:secret@host/share", "smb://dom;user:%2a%2a%2a%2a%2a%2a%2a%2a@host/share"},
        {"x://:secret@h", "x://:%2a%2a%2a%2a%2a%2a%2a%2a@h"},
        {"x://u:se:cr@et@h/p?pw=1", "x://u:%2a%2a%2a%2a%2a%2a%2a%2a@h/p?pw=1"},
        {"x://u:%73ecret@h", "x://u:%2a%2a%2a%2a%2a%2a%2a%2a@h"},
        {"x://u:@h/p", "x://u:@h/p"},         // an empty password: a plain copy
        {"x://h:secret/p", "x://h:secret/p"}, // a service, not a password
        {"", ""},
    };
    for (row const &l_row : l_rows) {
        std::string const l_shown = url_protected_output(l_row.url);
        EXPECT_EQ(l_shown, l_row.expected) << l_row.url;
        std::string const l_password = url_password(l_row.url, true);
        if (!l_password.empty()) {
            EXPECT_EQ(url_password(l_shown, true), "********");
            EXPECT_EQ(l_shown.find(url_password(l_row.url, false)), std::string::npos);
            EXPECT_EQ(url_user(l_shown, false), url_user(l_row.url, false));
            EXPECT_EQ(url_host(l_shown), url_host(l_row.url));
        }
    }
}

TEST(url_edit, map_forms_join_in_key_order)
{
    kvmap const l_values{{"b", "2"}, {"a b", "1/2"}, {"k", ""}, {"~", "x&y"}};
    // '&' and '=' are among the bytes that encoding keeps: they still divide when read back.
    EXPECT_EQ(url_new_query("x://h/p", l_values, true, '&', '='), "x://h/p?a%20b=1%2f2&b=2&k&%7e=x&y");
    EXPECT_EQ(url_query_kvmap(url_new_query("x:", l_values, true, '&', '='), true, '&', '='),
              (kvmap{{"a b", "1/2"}, {"b", "2"}, {"k", ""}, {"~", "x"}, {"y", ""}}));
    EXPECT_EQ(url_new_query("x://h/p", l_values, false, '&', '='), "x://h/p?a b=1/2&b=2&k&~=x&y");
    EXPECT_EQ(url_new_params("x://h/p?q", kvmap{{"a", "1"}, {"b", "2"}}, false, ';', '='), "x://h/p;a=1;b=2?q");
    EXPECT_EQ(url_new_fragment("x:/p", kvmap{{"t", "1,2"}}, true, '&', '='), "x:/p#t=1,2");
    // An entry with an empty key and a value opens with the key-value separator.
    EXPECT_EQ(url_new_query("x:", kvmap{{"", "v"}, {"a", "1"}}, false, '&', '='), "x:?=v&a=1");
    // An empty map removes the part.
    EXPECT_EQ(url_new_query("x:/p?a=1#f", kvmap{}, true, '&', '='), "x:/p#f");
    EXPECT_EQ(url_new_fragment("x:/p?a=1#f", kvmap{}, true, '&', '='), "x:/p?a=1");
    EXPECT_EQ(url_new_params("x:/p;a?q", kvmap{}, true, ';', '='), "x:/p?q");

    // Each map part set in turn holds any text and leaves the parts set before it readable.
    kvmap const l_nasty{{"a:b", "c;d"}, {"\xc3\xa9", "%41"}, {";", "#?"}, {"k", "%00"}};
    std::string l_target = "x://h/p;a?q#f";
    url_set_fragment(l_target, l_nasty, true, '&', '=');
    EXPECT_EQ(&url_set_query(l_target, l_nasty, true, '&', '='), &l_target);
    url_set_params(l_target, l_nasty, true, ';', ':');
    EXPECT_EQ(url_params_kvmap(l_target, true, ';', ':'), l_nasty) << l_target;
    EXPECT_EQ(url_query_kvmap(l_target, true, '&', '='), l_nasty) << l_target;
    EXPECT_EQ(url_fragment_kvmap(l_target, true, '&', '='), l_nasty) << l_target;
}

TEST(url_edit, correct_domain_moves_the_prefix_of_the_user)
{
    struct row {
        char const *url, *expected;
    } const l_rows[] = {
        {"x://dom%5cname:pw@host/", "x://dom;name:pw@host/"},
        {"x://dom%2fname@host/", "x://dom;name@host/"},
        {"x://D;dom%5cname@host/", "x://D;name@host/"},
        {"x://a%2fb%5cc@h", "x://a;b%5cc@h"},       // '/' is looked for first
        {"x://a%20b%5cu%20v@h", "x://a b;u%20v@h"}, // the domain goes in unencoded
        {"x://name@host/", "x://name@host/"},
        {"x://host/", "x://host/"},
        {"", ""},
        {"x://%5c@h", "x://h"}, // an empty domain is no domain, an empty user goes
    };
    for (row const &l_row : l_rows) {
        std::string l_url = l_row.url;
        url_correct_domain(l_url);
        EXPECT_EQ(l_url, l_row.expected) << l_row.url;
    }
}

// --- The path -------------------------------------------------------------------------------

// A path operation in place and as a copy, both taking the argument (unused by some).
struct path_op {
    std::string &(*in_place)(std::string &, std::string const &);
    std::string (*copy)(std::string const &, std::string const &);
};

path_op const k_append{url_path_append, url_path_appended};
path_op const k_push_back{url_path_push_back, url_path_pushed_back};
path_op const k_prepend{url_path_prepend, url_path_prepended};
path_op const k_push_front{url_path_push_front, url_path_pushed_front};
path_op const k_pop_back{
    [](std::string &a_url, std::string const &) -> std::string & { return url_path_pop_back(a_url); },
    [](std::string const &a_url, std::string const &) { return url_path_popped_back(a_url); }};
path_op const k_pop_front{
    [](std::string &a_url, std::string const &) -> std::string & { return url_path_pop_front(a_url); },
    [](std::string const &a_url, std::string const &) { return url_path_popped_front(a_url); }};
path_op const k_directory{
    [](std::string &a_url, std::string const &a_dir) -> std::string & {
        return url_path_set_directory(a_url, a_dir, 0);
    },
    [](std::string const &a_url, std::string const &a_dir) { return url_path_new_directory(a_url, a_dir, 0); }};
path_op const k_file{url_path_set_file, url_path_new_file};
path_op const k_name{url_path_set_name, url_path_new_name};
path_op const k_suffix{
    [](std::string &a_url, std::string const &a_suffix) -> std::string & {
        return url_path_set_suffix(a_url, a_suffix);
    },
    [](std::string const &a_url, std::string const &a_suffix) { return url_path_new_suffix(a_url, a_suffix); }};
path_op const k_normalize{
    [](std::string &a_url, std::string const &) -> std::string & { return url_path_normalize(a_url); },
    [](std::string const &a_url, std::string const &) { return url_path_normalized(a_url); }};
path_op const k_root{url_path_root, url_path_rooted};
path_op const k_unroot{url_path_unroot, url_path_unrooted};

TEST(url_path, operations_run_on_the_decoded_path)
{
    struct row {
        char const *url;
        path_op const &which;
        char const *argument, *expected;
    } const l_rows[] = {
        {"scheme://host", k_append, "a", "scheme://host/a"},
        {"scheme://host/", k_append, "/a", "scheme://host/a"},
        {"x://h/a", k_push_back, "b c", "x://h/a/b%20c"}, // handed-in text is plain
        {"x://h/a~b", k_append, "c", "x://h/a%7eb/c"},    // the whole path comes back encoded
        {"x://h/b", k_push_front, "a", "x://h/a/b"},      // rooted again behind the authority
        {"x:b", k_prepend, "a", "x:a/b"},
        {"x://h/a/b;p?q#f", k_pop_back, "", "x://h/a;p?q#f"},
        {"x://h/a%2fb", k_pop_back, "", "x://h/a"}, // an encoded '/' is a separator
        {"x://h/a/b", k_pop_front, "", "x://h/a/b"},
        {"x:/a/b", k_pop_front, "", "x:a/b"},
        {"x://h/a/b.txt", k_directory, "x/y", "x://h/x/y/b.txt"},
        {"x://h/a/b.txt?q", k_file, "c d", "x://h/a/c%20d?q"},
        {"x://h/a/b.txt", k_name, "c", "x://h/a/c.txt"},
        {"x://h/a/b.txt", k_suffix, "png", "x://h/a/b.png"},
        {"scheme://h/a/../b?q", k_normalize, "", "scheme://h/b?q"},
        {"x://h/a//b/./c#f", k_normalize, "", "x://h/a/b/c#f"},
        {"x:a", k_root, "r", "x:/r/a"},
        {"x:/r/a", k_unroot, "/r", "x:a"},
        {"x://h/r/a", k_unroot, "r", "x://h/a"},
        {"x://h", k_pop_back, "", "x://h"},
    };
    for (row const &l_row : l_rows) {
        SCOPED_TRACE(std::string(l_row.url) + " '" + l_row.argument + "'");
        std::string l_url = l_row.url;
        EXPECT_EQ(&l_row.which.in_place(l_url, l_row.argument), &l_url);
        EXPECT_EQ(l_url, l_row.expected);
        EXPECT_EQ(l_row.which.copy(l_row.url, l_row.argument), l_row.expected);
    }
}

TEST(url_path, readers_see_the_decoded_path)
{
    std::string const l_url = "x://h/d%20ir/sub/b%20c.tar.gz?q=a/b#f/g";
    EXPECT_EQ(url_path_front(l_url), "");
    EXPECT_EQ(url_path_front("x:a/b"), "a");
    EXPECT_EQ(url_path_back(l_url), "b c.tar.gz");
    EXPECT_EQ(url_path_file(l_url), "b c.tar.gz");
    EXPECT_EQ(url_path_name(l_url), "b c.tar");
    EXPECT_EQ(url_path_suffix(l_url, 0), "gz");
    EXPECT_EQ(url_path_directory(l_url, 0), "/d ir/sub/");
    EXPECT_EQ(url_path_directory(l_url, 1), "/d ir/sub");
    EXPECT_EQ(url_path_directory(l_url, 2), "/d ir");
    EXPECT_EQ(url_path_back("x://h/a%2fb"), "b");
    EXPECT_EQ(url_path_file("x://h/dir/"), "");
    EXPECT_EQ(url_path_back("x://h"), "");
}

// The table's entries hand the coding flag on, except for the parts that are never coded.
TEST(url_parts, entries_pass_the_coding_flag_where_the_part_is_coded)
{
    static_assert(find_url_part("host") == &k_url_parts[5], "found at compile time");
    EXPECT_EQ(find_url_part("specific"), nullptr);
    EXPECT_EQ(find_url_part(""), nullptr);
    std::string const l_url = "s%41://d%41;u%41:p%41@h%41:1%41/p%41;a%41?q%41#f%41";
    for (url_part const &l_part : k_url_parts) {
        SCOPED_TRACE(l_part.m_name);
        EXPECT_EQ(find_url_part(l_part.m_name), &l_part);
        EXPECT_EQ(l_part.m_get(l_url, true) != l_part.m_get(l_url, false), l_part.m_coded);
        std::string const l_encoded = l_part.m_new(l_url, "a b", true);
        EXPECT_EQ(l_encoded != l_part.m_new(l_url, "a b", false), l_part.m_coded);
        std::string l_edited = l_url;
        EXPECT_EQ(&l_part.m_set(l_edited, "a b", true), &l_edited);
        EXPECT_EQ(l_edited, l_encoded);
    }
}

} // namespace
