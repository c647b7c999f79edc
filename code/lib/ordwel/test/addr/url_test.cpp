#include <ordwel/url.h>
#include <ordwel/url_parts.h>

#include <ordwel/string_helpers.h>
#include <ordwel/strutil.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace ordwel;
using kvmap = std::map<std::string, std::string>;

// Every part of a URL as the getters see it, undecoded.
struct parts {
    std::string scheme, authority, domain, user, password, host, service, path, params, query, fragment;

    parts(std::string a_scheme = "", std::string a_authority = "", std::string a_domain = "", std::string a_user = "",
          std::string a_password = "", std::string a_host = "", std::string a_service = "", std::string a_path = "",
          std::string a_params = "", std::string a_query = "", std::string a_fragment = "")
        : scheme(std::move(a_scheme)), authority(std::move(a_authority)), domain(std::move(a_domain)),
          user(std::move(a_user)), password(std::move(a_password)), host(std::move(a_host)),
          service(std::move(a_service)), path(std::move(a_path)), params(std::move(a_params)),
          query(std::move(a_query)), fragment(std::move(a_fragment))
    {
    }

    bool operator==(parts const &a_other) const
    {
        return scheme == a_other.scheme && authority == a_other.authority && domain == a_other.domain &&
               user == a_other.user && password == a_other.password && host == a_other.host &&
               service == a_other.service && path == a_other.path && params == a_other.params &&
               query == a_other.query && fragment == a_other.fragment;
    }
};

std::ostream &operator<<(std::ostream &a_stream, parts const &a_parts)
{
    return a_stream << "{scheme '" << a_parts.scheme << "' authority '" << a_parts.authority << "' domain '"
                    << a_parts.domain << "' user '" << a_parts.user << "' password '" << a_parts.password << "' host '"
                    << a_parts.host << "' service '" << a_parts.service << "' path '" << a_parts.path << "' params '"
                    << a_parts.params << "' query '" << a_parts.query << "' fragment '" << a_parts.fragment << "'}";
}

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
        {"/dir/file", {"", "", "", "", "", "", "", "/dir/file"}},
        {"dir/file", {"", "", "", "", "", "", "", "dir/file"}},
        {"dir/a:b", {"", "", "", "", "", "", "", "dir/a:b"}},
        {"host:1234/dir", {"host", "", "", "", "", "", "", "1234/dir"}},
        {":x", {"", "", "", "", "", "", "", "x"}},
        {"a#b:c", {"", "", "", "", "", "", "", "a", "", "", "b:c"}},
        {"mailto:user@host", {"mailto", "", "", "", "", "", "", "user@host"}},
        {"smb:", {"smb"}},
        {"smb://host/share/dir", {"smb", "host", "", "", "", "host", "", "/share/dir"}},
        {"smb:/share/dir", {"smb", "", "", "", "", "", "", "/share/dir"}},
        {"smb:share", {"smb", "", "", "", "", "", "", "share"}},
        {"C:\\dir\\file", {"C", "", "", "", "", "", "", "\\dir\\file"}},
        {"C:/dir/file", {"C", "", "", "", "", "", "", "/dir/file"}},
        {"\\\\host\\share\\dir", {"", "", "", "", "", "", "", "\\\\host\\share\\dir"}},
        {"x://[fe80::1]:80/p", {"x", "[fe80::1]:80", "", "", "", "fe80::1", "80", "/p"}},
        {"x://[::1]/p", {"x", "[::1]", "", "", "", "::1", "", "/p"}},
        {"x://user@[::1]:80/p", {"x", "user@[::1]:80", "", "user", "", "::1", "80", "/p"}},
        {"x://[::1", {"x", "[::1", "", "", "", "::1"}},
        {"x://a@b@c/", {"x", "a@b@c", "", "a@b", "", "c", "", "/"}},
        {"x://host:1:2/", {"x", "host:1:2", "", "", "", "host", "1:2", "/"}},
        {"x://host;p/q", {"x", "host;p", "", "", "", "host;p", "", "/q"}},
        {"x://u@h;p/q", {"x", "u@h", "", "u", "", "h", "", "", "p/q"}},
        {"x://dom;user@host/", {"x", "dom;user@host", "dom", "user", "", "host", "", "/"}},
        {"x://dom;@host/", {"x", "dom;@host", "dom", "", "", "host", "", "/"}},
        {"x://;user@host/", {"x", ";user@host", "", "user", "", "host", "", "/"}},
        {"x://host?q", {"x", "host", "", "", "", "host", "", "", "", "q"}},
        {"x://host#f", {"x", "host", "", "", "", "host", "", "", "", "", "f"}},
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
        {"x://u@h#a/b", {"x", "u@h", "", "u", "", "h", "", "", "", "", "a/b"}},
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
    }
}

TEST(url, decoding_getters_decode_their_stretch_only)
{
    std::string const l_url = "s://d%20x;u%3a1:p%40w@h%41:s%2f1/a%20b;c%3bd?e%3fx#f%23y";
    EXPECT_EQ(url_domain(l_url, true), "d x");
    EXPECT_EQ(url_user(l_url, true), "u:1");
    EXPECT_EQ(url_password(l_url, true), "p@w");
    EXPECT_EQ(url_host(l_url), "h%41");
    EXPECT_EQ(url_service(l_url, true), "s/1");
    EXPECT_EQ(url_path(l_url, true), "/a b");
    EXPECT_EQ(url_path(l_url, false), "/a%20b");
    EXPECT_EQ(url_params(l_url, true), "c;d");
    EXPECT_EQ(url_query(l_url, true), "e?x");
    EXPECT_EQ(url_fragment(l_url, true), "f#y");
    EXPECT_EQ(url_authority(l_url, true), "d x;u:1:p@w@hA:s/1");
    EXPECT_EQ(url_path("/a%20b", true), "/a b");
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
        {"a%4", "a%4"},
        {"x%41", "xA"},
        {"%41%", "A%"},
        {"%41%4", "A%4"},
        {"%2F", "/"},
        {"%2f", "/"},
        {"%00", "%00"}, // a zero byte is never written
        {"%zz", "%zz"},
        {"%4z", "@"}, // a non-digit counts as 0
        {"%z4", std::string("\x04", 1)},
        {"%%41", "\x04"
                 "1"}, // the second '%' is a digit of value 0
        {"a+b", "a+b"},
        {"%c3%A9", "\xc3\xa9"},
        {"%ff%FF", "\xff\xff"},
        {"100%", "100%"},
        {"%0", "%0"},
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
        {"~", false, "%7e"},
        {"AZaz09!$&'()+,-./=_", false, "AZaz09!$&'()+,-./=_"},
        {" \"#%*:;<>?@[\\]^`{|}~", false, "%20%22%23%25%2a%3a%3b%3c%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d%7e"},
        {std::string("\0\x1f\x7f", 3), false, "%00%1f%7f"},
        {"\xc3\xa9\xff", false, "%c3%a9%ff"},
        {"//", true, "%2f%2f"},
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
    EXPECT_EQ(url_query_kvmap("x:?a=1&a=2&b&", false, '&', '='), (kvmap{{"a", "2"}, {"b", ""}, {"", ""}}));
    EXPECT_EQ(url_query_kvmap("x:?a=b=c", false, '&', '='), (kvmap{{"a", "b=c"}}));
    // Keys that decode alike: the last in the text wins, whatever their encoded order.
    EXPECT_EQ(url_query_kvmap("x:?b=1&%62=2", true, '&', '='), (kvmap{{"b", "2"}}));
    EXPECT_EQ(url_query_kvmap("x:?%62=1&b=2", true, '&', '='), (kvmap{{"b", "2"}}));
    EXPECT_EQ(url_query_kvmap("x:/p", true, '&', '='), kvmap{});
    EXPECT_EQ(url_query_kvmap("x:?", true, '&', '='), kvmap{});
    EXPECT_EQ(url_query_kvmap("x:?a=1&b", true, '&', '\0'), (kvmap{{"a=1&b", ""}}));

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

enum class part { authority, domain, user, password, host, service, path, params, query, fragment, scheme, specific };

char const *name_of(part a_part)
{
    static char const *const k_names[] = {"authority", "domain", "user",  "password", "host",   "service",
                                          "path",      "params", "query", "fragment", "scheme", "specific"};
    return k_names[static_cast<int>(a_part)];
}

// The scheme and the scheme-specific part through their uri_ forms, every other part through its
// entry of the parts table.
url_part const &entry_of(part a_part)
{
    return *find_url_part(name_of(a_part));
}

std::string &set_part(std::string &a_url, part a_part, std::string const &a_value, bool a_encode)
{
    switch (a_part) {
    case part::scheme:
        return uri_set_scheme(a_url, a_value);
    case part::specific:
        return uri_set_scheme_specific(a_url, a_value);
    default:
        return entry_of(a_part).m_set(a_url, a_value, a_encode);
    }
}

std::string new_part(std::string const &a_url, part a_part, std::string const &a_value, bool a_encode)
{
    switch (a_part) {
    case part::scheme:
        return uri_new_scheme(a_url, a_value);
    case part::specific:
        return uri_new_scheme_specific(a_url, a_value);
    default:
        return entry_of(a_part).m_new(a_url, a_value, a_encode);
    }
}

std::string get_part(std::string const &a_url, part a_part, bool a_decode)
{
    switch (a_part) {
    case part::scheme:
        return uri_scheme(a_url);
    case part::specific:
        return uri_scheme_specific(a_url);
    default:
        return entry_of(a_part).m_get(a_url, a_decode);
    }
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
            std::string const l_source = l_row->url;
            EXPECT_EQ(new_part(l_source, l_row->which, l_row->value, l_encode), l_row->expected);
            EXPECT_EQ(l_source, l_row->url);
        }
    }
}

TEST(url_edit, setters_table)
{
    edit_row const l_rows[] = {
        {"scheme://host/dir", part::authority, "new", "scheme://new/dir"},
        {"scheme://user@host:1/dir", part::authority, "new", "scheme://new/dir"},
        {"scheme:/dir", part::authority, "new", "scheme://new/dir"},
        {"scheme:", part::authority, "new", "scheme://new"},
        {"", part::authority, "new", "//new"},
        {"dir/file", part::authority, "new", "//new/dir/file"},
        {"scheme://host/dir", part::authority, "", "scheme:/dir"},
        {"scheme://host:1", part::authority, "", "scheme:"},
        {"scheme://host/dir", part::user, "U", "scheme://U@host/dir"},
        {"scheme://dom;user@host/dir", part::user, "U", "scheme://dom;U@host/dir"},
        {"scheme:/dir", part::user, "U", "scheme://U@/dir"},
        {"scheme://user@host:1/dir", part::user, "", "scheme://host:1/dir"},
        {"scheme://dom;user@host/dir", part::user, "", "scheme://dom;@host/dir"},
        {"scheme://dom;user@host/dir", part::domain, "", "scheme://user@host/dir"},
        {"scheme://user@host:1/dir", part::domain, "D", "scheme://D;user@host:1/dir"},
        {"scheme:", part::domain, "D", "scheme://D;@"},
        {"scheme://host/dir", part::domain, "D", "scheme://D;@host/dir"},
        {"scheme://host/dir", part::host, "H", "scheme://H/dir"},
        {"scheme://user@host:1/dir", part::host, "H", "scheme://user@H:1/dir"},
        {"scheme://host:1", part::host, "", "scheme://:1"},
        {"scheme://host", part::host, "", "scheme:"},
        {"scheme://user@host:1/dir", part::host, "", "scheme://user@:1/dir"},
        {"scheme://host/dir", part::service, "9", "scheme://host:9/dir"},
        {"scheme:/dir", part::service, "9", "scheme://:9/dir"},
        {"scheme://host:1", part::service, "", "scheme://host"},
        {"scheme://host", part::path, "n", "scheme://host/n"},
        {"scheme://host", part::path, "/n", "scheme://host/n"},
        {"scheme:/dir", part::path, "n", "scheme:n"},
        {"dir/file", part::path, "n", "n"},
        {"scheme://h/p;a?q#f", part::path, "/n", "scheme://h/n;a?q#f"},
        {"scheme://h/p;a?q#f", part::path, "", "scheme://h;a?q#f"},
        {"scheme://host", part::params, "P", "scheme://host;P"},
        {"scheme://h/p;a?q#f", part::params, "", "scheme://h/p?q#f"},
        {"scheme://h/p;a?q#f", part::query, "Q", "scheme://h/p;a?Q#f"},
        {"scheme://h/p;a?q#f", part::query, "", "scheme://h/p;a#f"},
        {"", part::query, "Q", "?Q"},
        {"scheme://h/p;a?q#f", part::fragment, "", "scheme://h/p;a?q"},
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
        {"scheme://user:old@host/dir", part::password, "", "scheme://user@host/dir"},
        {"scheme://user:@host/dir", part::password, "pw", "scheme://user:pw@host/dir"},
        {"scheme://dom;@host", part::password, "pw", "scheme://dom;:pw@host"},
        {"scheme:/dir", part::password, "pw", "scheme://:pw@/dir"},
        {"scheme://host:1/dir", part::password, "pw", "scheme://:pw@host:1/dir"},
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
        {"scheme:///dir", part::password, "", "scheme:/dir"},
        {"scheme:///dir", part::host, "", "scheme:/dir"},
        {"scheme:///dir", part::service, "", "scheme:/dir"},
        {"scheme://u@", part::user, "", "scheme:"},
        {"scheme://:1/p", part::service, "", "scheme:/p"},
        // Removing what isn't there changes nothing, wherever the part would be.
        {"dir/file", part::authority, "", "dir/file"},
        {"dir/file", part::user, "", "dir/file"},
        {"dir/file", part::password, "", "dir/file"},
        {"dir/file", part::host, "", "dir/file"},
        {"dir/file", part::service, "", "dir/file"},
        {"dir/file", part::params, "", "dir/file"},
        {"dir/file", part::query, "", "dir/file"},
        {"dir/file", part::fragment, "", "dir/file"},
        {"dir/file", part::scheme, "", "dir/file"},
        {"x://h;?q", part::params, "", "x://h;?q"}, // the ';' belongs to the host
        {"x://host/p", part::user, "", "x://host/p"},
        {"x://:pw@host/p", part::user, "", "x://:pw@host/p"},
        {"x://@host/p", part::user, "", "x://host/p"},
        // Writing where there is no authority yet opens one in front of the path.
        {"dir/file", part::user, "U", "//U@/dir/file"},
        {"dir/file", part::host, "H", "//H/dir/file"},
        {"dir/file", part::service, "9", "//:9/dir/file"},
        {"dir", part::domain, "D", "//D;@/dir"},
        {"x:#f", part::host, "H", "x://H#f"},
        {"x://host#f", part::service, "9", "x://host:9#f"},
        {"x://host?q", part::service, "9", "x://host:9?q"},
        {"x://[::1]:80/p", part::host, "[::2]", "x://[::2]:80/p"},
        {"x://[::1]/p", part::service, "80", "x://[::1]:80/p"},
        {"x://host:/p", part::service, "2", "x://host:2/p"},
        {"x://:pw@h", part::user, "U", "x://U:pw@h"},
        {"x://@h", part::user, "U", "x://U@h"},
        {"x://;@h", part::domain, "D", "x://D;@h"},
        {"x://u@h", part::host, "", "x://u@"},
        {"x://host:1", part::host, "H", "x://H:1"},
        {"x:/p;;a", part::params, "b", "x:/p;b"},
        {"x:/p;", part::params, "b", "x:/p;b"},
        {"x:/p?", part::query, "b", "x:/p?b"},
        {"x:#", part::fragment, "b", "x:#b"},
        {"x:/p#f", part::query, "b", "x:/p?b#f"},
        {"x:/p?q#f", part::params, "b", "x:/p;b?q#f"},
        {"dir/file", part::scheme, "s", "s:dir/file"},
        {"", part::scheme, "s", "s:"},
        {":x", part::scheme, "s", "s:x"},
        {":x", part::scheme, "", "x"},
        {"#a:b", part::scheme, "s", "s:#a:b"},
        {"old:x", part::scheme, "new", "new:x"},
        {":x", part::specific, "z", "z"},
        {"", part::specific, "", ""},
        {"s:a#b", part::specific, "", "s:"},
    };
    check_edits(std::begin(l_rows), std::end(l_rows));
}

TEST(url_edit, setters_encode_only_when_asked)
{
    EXPECT_EQ(url_new_user("x://h/", "a@b:c", true), "x://a%40b%3ac@h/");
    EXPECT_EQ(url_new_user("x://h/", "a b", false), "x://a b@h/");
    EXPECT_EQ(url_new_path("x://h", "/a b/c?", true), "x://h/a%20b/c%3f");
    EXPECT_EQ(url_new_query("x:", "a/b", true), "x:?a%2fb");
    EXPECT_EQ(url_new_query("x:", "a/b c", false), "x:?a/b c");
    EXPECT_EQ(url_new_host("x://h/", "a b"), "x://a b/");
    EXPECT_EQ(url_new_authority("x://h/p", "u@h", true), "x://u%40h/p");
    EXPECT_EQ(url_new_authority("x://h/p", "u@h", false), "x://u@h/p");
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
            std::string l_authority_left;
            switch (l_part) {
            case part::domain:
                l_expected.domain.clear();
                break;
            case part::user:
                l_expected.user.clear();
                break;
            case part::password:
                l_expected.password.clear();
                break;
            case part::host:
                l_expected.host.clear();
                break;
            case part::service:
                l_expected.service.clear();
                break;
            case part::params:
                l_expected.params.clear();
                break;
            case part::query:
                l_expected.query.clear();
                break;
            case part::fragment:
                l_expected.fragment.clear();
                break;
            default:
                break;
            }
            parts l_after = parts_of(l_removed);
            // The authority is the one part made of the others.
            l_after.authority = l_expected.authority = "";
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
        {"x://u:@h/p", "x://u:@h/p"}, // an empty password: a plain copy
        {"x://u@h/p", "x://u@h/p"},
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

    kvmap const l_plain{{"a b", "1/2"}, {"b", ""}, {"c?", "#"}};
    std::string l_url = "x://h/p?old=1#f";
    EXPECT_EQ(&url_set_query(l_url, l_plain, true, '&', '='), &l_url);
    EXPECT_EQ(url_query_kvmap(l_url, true, '&', '='), l_plain);
    EXPECT_EQ(url_fragment(l_url, false), "f");
    kvmap const l_nasty{{"a:b", "c;d"}, {"\xc3\xa9", "%41"}, {";", "#?"}, {"k", "%00"}};
    for (part const l_part : {part::params, part::query, part::fragment}) {
        std::string l_target = "x://h/p;a?q#f";
        switch (l_part) {
        case part::params:
            url_set_params(l_target, l_nasty, true, ';', ':');
            EXPECT_EQ(url_params_kvmap(l_target, true, ';', ':'), l_nasty) << l_target;
            break;
        case part::query:
            url_set_query(l_target, l_nasty, true, '&', '=');
            EXPECT_EQ(url_query_kvmap(l_target, true, '&', '='), l_nasty) << l_target;
            break;
        default:
            url_set_fragment(l_target, l_nasty, true, '&', '=');
            EXPECT_EQ(url_fragment_kvmap(l_target, true, '&', '='), l_nasty) << l_target;
            break;
        }
    }
}

TEST(url_edit, correct_domain_moves_the_prefix_of_the_user)
{
    struct row {
        char const *url, *expected;
    } const l_rows[] = {
        {"x://dom%5cname@host/", "x://dom;name@host/"},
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
    std::string l_url = "smb://WORKGROUP%5cjoe:pw@server/share";
    url_correct_domain(l_url);
    EXPECT_EQ(url_domain(l_url, true), "WORKGROUP");
    EXPECT_EQ(url_user(l_url, true), "joe");
    EXPECT_EQ(url_password(l_url, true), "pw");
}

// --- The path -------------------------------------------------------------------------------

TEST(url_path, operations_run_on_the_decoded_path)
{
    enum class op {
        append,
        push_back,
        prepend,
        push_front,
        pop_back,
        pop_front,
        directory,
        file,
        name,
        suffix,
        normalize,
        root,
        unroot
    };
    struct row {
        char const *url;
        op which;
        char const *argument, *expected;
    } const l_rows[] = {
        {"scheme://host", op::append, "a", "scheme://host/a"},
        {"scheme://host/", op::append, "/a", "scheme://host/a"},
        {"x://h/a", op::push_back, "b c", "x://h/a/b%20c"}, // handed-in text is plain
        {"x://h/a~b", op::append, "c", "x://h/a%7eb/c"},    // the whole path comes back encoded
        {"x://h/b", op::push_front, "a", "x://h/a/b"},      // rooted again behind the authority
        {"x:b", op::prepend, "a", "x:a/b"},
        {"x://h/a/b;p?q#f", op::pop_back, "", "x://h/a;p?q#f"},
        {"x://h/a%2fb", op::pop_back, "", "x://h/a"}, // an encoded '/' is a separator
        {"x://h/a/b", op::pop_front, "", "x://h/a/b"},
        {"x:/a/b", op::pop_front, "", "x:a/b"},
        {"x://h/a/b.txt", op::directory, "x/y", "x://h/x/y/b.txt"},
        {"x://h/a/b.txt?q", op::file, "c d", "x://h/a/c%20d?q"},
        {"x://h/a/b.txt", op::name, "c", "x://h/a/c.txt"},
        {"x://h/a/b.txt", op::suffix, "png", "x://h/a/b.png"},
        {"scheme://h/a/../b?q", op::normalize, "", "scheme://h/b?q"},
        {"x://h/a//b/./c#f", op::normalize, "", "x://h/a/b/c#f"},
        {"x:a", op::root, "r", "x:/r/a"},
        {"x:/r/a", op::unroot, "/r", "x:a"},
        {"x://h/r/a", op::unroot, "r", "x://h/a"},
        {"x://h", op::pop_back, "", "x://h"},
    };
    for (row const &l_row : l_rows) {
        SCOPED_TRACE(std::string(l_row.url) + " " + std::to_string(static_cast<int>(l_row.which)) + " " +
                     l_row.argument);
        std::string l_url = l_row.url;
        std::string const l_source = l_row.url;
        std::string const l_argument = l_row.argument;
        std::string *l_returned = nullptr;
        std::string l_copy;
        switch (l_row.which) {
        case op::append:
            l_returned = &url_path_append(l_url, l_argument);
            l_copy = url_path_appended(l_source, l_argument);
            break;
        case op::push_back:
            l_returned = &url_path_push_back(l_url, l_argument);
            l_copy = url_path_pushed_back(l_source, l_argument);
            break;
        case op::prepend:
            l_returned = &url_path_prepend(l_url, l_argument);
            l_copy = url_path_prepended(l_source, l_argument);
            break;
        case op::push_front:
            l_returned = &url_path_push_front(l_url, l_argument);
            l_copy = url_path_pushed_front(l_source, l_argument);
            break;
        case op::pop_back:
            l_returned = &url_path_pop_back(l_url);
            l_copy = url_path_popped_back(l_source);
            break;
        case op::pop_front:
            l_returned = &url_path_pop_front(l_url);
            l_copy = url_path_popped_front(l_source);
            break;
        case op::directory:
            l_returned = &url_path_set_directory(l_url, l_argument, 0);
            l_copy = url_path_new_directory(l_source, l_argument, 0);
            break;
        case op::file:
            l_returned = &url_path_set_file(l_url, l_argument);
            l_copy = url_path_new_file(l_source, l_argument);
            break;
        case op::name:
            l_returned = &url_path_set_name(l_url, l_argument);
            l_copy = url_path_new_name(l_source, l_argument);
            break;
        case op::suffix:
            l_returned = &url_path_set_suffix(l_url, l_argument, 0);
            l_copy = url_path_new_suffix(l_source, l_argument, 0);
            break;
        case op::normalize:
            l_returned = &url_path_normalize(l_url);
            l_copy = url_path_normalized(l_source);
            break;
        case op::root:
            l_returned = &url_path_root(l_url, l_argument);
            l_copy = url_path_rooted(l_source, l_argument);
            break;
        case op::unroot:
            l_returned = &url_path_unroot(l_url, l_argument);
            l_copy = url_path_unrooted(l_source, l_argument);
            break;
        }
        EXPECT_EQ(l_returned, &l_url);
        EXPECT_EQ(l_url, l_row.expected);
        EXPECT_EQ(l_copy, l_row.expected);
        EXPECT_EQ(l_source, l_row.url);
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
