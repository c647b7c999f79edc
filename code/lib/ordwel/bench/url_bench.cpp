// SPDX-License-Identifier: MIT
// URL parsing and percent coding beside libcurl. ordwel reads every part of each URL of two
// corpora (10,000 varied URLs under 200 bytes: schemes, user information with logon domains and
// passwords, IPv6 hosts, ports, ';' params, queries, fragments; and 64 URLs with 4 KiB paths)
// beside libcurl's URL API, which parses each URL once into a handle and hands out every part it
// knows. Percent coding is measured beside curl_easy_escape and curl_easy_unescape: a 64 KiB text,
// and short texts of 16 to 200 bytes with 3, 10 and 40 % of their characters escaped.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <ordwel/url.h>

#if defined(ORDWEL_HAVE_LIBCURL)
#include <curl/curl.h>
#endif

namespace {

using corpus = std::vector<std::string>;

// Fixed seeds: every run measures the same corpora.
struct picker {
    std::mt19937 m_random;

    std::size_t operator()(std::size_t a_count) { return static_cast<std::size_t>(m_random() % a_count); }
    template <std::size_t t_count> char const *operator()(char const *const (&a_words)[t_count])
    {
        return a_words[(*this)(t_count)];
    }
};

char const *const k_words[] = {"media", "archive", "video", "2026", "clip",      "render", "final", "assets",
                               "proxy", "audio",   "v2",    "data", "caf%C3%A9", "a%20b",  "Take",  "x-y_z.1"};

std::string varied_url(picker &a_pick)
{
    char const *const l_schemes[] = {"http", "https", "smb", "ftp", "rtsp", "sftp", "s3", "file"};
    char const *const l_hosts[] = {
        "example.com",   "media.example.org", "fileserver", "192.168.10.24",
        "[2001:db8::7]", "[fe80::1%25eth0]",  "[::1]",      "storage-03.internal.example.net"};
    std::string l_url = a_pick(l_schemes);
    l_url += "://";
    if (l_url[0] != 'f' || l_url[1] != 'i') {
        switch (a_pick(6)) {
        case 0:
            l_url += "user" + std::to_string(a_pick(100)) + "@";
            break;
        case 1:
            l_url += "user" + std::to_string(a_pick(100)) + ":pa%24s" + std::to_string(a_pick(1000)) + "@";
            break;
        case 2:
            l_url += "CORP;j.doe" + std::to_string(a_pick(100)) + "@";
            break;
        case 3:
            l_url += "ad%2Dx;op:s%40cret" + std::to_string(a_pick(100)) + "@";
            break;
        default:
            break;
        }
        l_url += a_pick(l_hosts);
        if (a_pick(3) == 0) {
            l_url += ":" + std::to_string(1024 + a_pick(60000));
        }
    }
    for (std::size_t l_depth = 1 + a_pick(4); l_depth > 0; --l_depth) {
        l_url += "/";
        l_url += a_pick(k_words);
    }
    l_url += a_pick(2) == 0 ? ".mxf" : ".mp4";
    if (a_pick(5) == 0) {
        l_url += a_pick(2) == 0 ? ";type=i" : ";v=2;x=%41";
    }
    if (a_pick(2) == 0) {
        l_url += "?";
        for (std::size_t l_pairs = 1 + a_pick(3); l_pairs > 0; --l_pairs) {
            l_url += a_pick(k_words);
            l_url += "=" + std::to_string(a_pick(100000));
            l_url += l_pairs > 1 ? "&" : "";
        }
    }
    if (a_pick(4) == 0) {
        l_url += "#t=" + std::to_string(a_pick(3600));
    }
    return l_url;
}

corpus const &varied_corpus()
{
    static corpus const k_corpus = [] {
        picker l_pick{std::mt19937(20261122u)};
        corpus l_corpus;
        while (l_corpus.size() < 10000) {
            std::string l_url = varied_url(l_pick);
            if (l_url.size() < 200) {
                l_corpus.push_back(std::move(l_url));
            }
        }
        return l_corpus;
    }();
    return k_corpus;
}

// A path of 4 KiB behind a full authority, a query and a fragment.
corpus const &long_path_corpus()
{
    static corpus const k_corpus = [] {
        picker l_pick{std::mt19937(4096u)};
        corpus l_corpus;
        while (l_corpus.size() < 64) {
            std::string l_url = "https://user:pa%24s@media.example.com:8443";
            std::size_t const l_end = l_url.size() + 4096;
            while (l_url.size() < l_end) {
                l_url += "/";
                l_url += l_pick(k_words);
            }
            l_url += "/file.mxf?a=1&b=%41#t=10";
            l_corpus.push_back(std::move(l_url));
        }
        return l_corpus;
    }();
    return k_corpus;
}

// Texts of 16 to 200 bytes in which a_percent of the characters are escaped.
corpus const &escaped_texts(int a_percent)
{
    static corpus l_corpora[101];
    corpus &l_corpus = l_corpora[a_percent];
    if (l_corpus.empty()) {
        picker l_pick{std::mt19937(static_cast<unsigned>(a_percent))};
        char const l_plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._/";
        char const l_hex[] = "0123456789abcdefABCDEF";
        for (int l_index = 0; l_index < 4096; ++l_index) {
            std::size_t const l_size = 16 + l_pick(185);
            std::string l_text;
            while (l_text.size() < l_size) {
                if (static_cast<int>(l_pick(100)) < a_percent) {
                    l_text += '%';
                    l_text += l_hex[1 + l_pick(sizeof l_hex - 2)];
                    l_text += l_hex[l_pick(sizeof l_hex - 1)];
                } else {
                    l_text += l_plain[l_pick(sizeof l_plain - 1)];
                }
            }
            l_corpus.push_back(std::move(l_text));
        }
    }
    return l_corpus;
}

std::int64_t bytes_of(corpus const &a_corpus)
{
    std::int64_t l_bytes = 0;
    for (std::string const &l_text : a_corpus) {
        l_bytes += static_cast<std::int64_t>(l_text.size());
    }
    return l_bytes;
}

void count(benchmark::State &a_state, corpus const &a_corpus)
{
    a_state.SetItemsProcessed(a_state.iterations() * static_cast<std::int64_t>(a_corpus.size()));
    a_state.SetBytesProcessed(a_state.iterations() * bytes_of(a_corpus));
}

// A text as URL parts carry it: words, blanks, punctuation and some UTF-8, 64 KiB.
std::string const &plain_text()
{
    static std::string const k_text = [] {
        std::string const l_piece = "Sommer 2026/Take 12 (final) r\xc3\xa9sum\xc3\xa9 & notes: 50% done?x=1;y=2 ";
        std::string l_text;
        while (l_text.size() < 65536) {
            l_text += l_piece;
        }
        l_text.resize(65536);
        return l_text;
    }();
    return k_text;
}

std::string const &encoded_text()
{
    static std::string const k_text = ordwel::url_encode(plain_text(), false);
    return k_text;
}

// All twelve getters, each called by name as a caller would.
void read_parts(std::string const &a_url, bool a_decode)
{
    using namespace ordwel;
    benchmark::DoNotOptimize(url_scheme(a_url));
    benchmark::DoNotOptimize(uri_scheme_specific(a_url));
    benchmark::DoNotOptimize(url_authority(a_url, a_decode));
    benchmark::DoNotOptimize(url_domain(a_url, a_decode));
    benchmark::DoNotOptimize(url_user(a_url, a_decode));
    benchmark::DoNotOptimize(url_password(a_url, a_decode));
    benchmark::DoNotOptimize(url_host(a_url));
    benchmark::DoNotOptimize(url_service(a_url, a_decode));
    benchmark::DoNotOptimize(url_path(a_url, a_decode));
    benchmark::DoNotOptimize(url_params(a_url, a_decode));
    benchmark::DoNotOptimize(url_query(a_url, a_decode));
    benchmark::DoNotOptimize(url_fragment(a_url, a_decode));
}

void ordwel_getters(benchmark::State &a_state, corpus const &a_corpus, bool a_decode)
{
    for (auto l_unused : a_state) {
        for (std::string const &l_url : a_corpus) {
            read_parts(l_url, a_decode);
        }
    }
    count(a_state, a_corpus);
}

void ordwel_all_getters(benchmark::State &a_state)
{
    ordwel_getters(a_state, varied_corpus(), false);
}
BENCHMARK(ordwel_all_getters)->Unit(benchmark::kMillisecond);

void ordwel_all_getters_decoded(benchmark::State &a_state)
{
    ordwel_getters(a_state, varied_corpus(), true);
}
BENCHMARK(ordwel_all_getters_decoded)->Unit(benchmark::kMillisecond);

void ordwel_long_path_getters(benchmark::State &a_state)
{
    ordwel_getters(a_state, long_path_corpus(), false);
}
BENCHMARK(ordwel_long_path_getters);

void ordwel_long_path_getters_decoded(benchmark::State &a_state)
{
    ordwel_getters(a_state, long_path_corpus(), true);
}
BENCHMARK(ordwel_long_path_getters_decoded);

void ordwel_url_encode(benchmark::State &a_state)
{
    std::string const &l_text = plain_text();
    for (auto l_unused : a_state) {
        benchmark::DoNotOptimize(ordwel::url_encode(l_text, false));
    }
    a_state.SetBytesProcessed(a_state.iterations() * static_cast<std::int64_t>(l_text.size()));
}
BENCHMARK(ordwel_url_encode);

void ordwel_url_decode(benchmark::State &a_state)
{
    std::string const &l_text = encoded_text();
    for (auto l_unused : a_state) {
        benchmark::DoNotOptimize(ordwel::url_decode(l_text));
    }
    a_state.SetBytesProcessed(a_state.iterations() * static_cast<std::int64_t>(l_text.size()));
}
BENCHMARK(ordwel_url_decode);

void ordwel_url_decode_short(benchmark::State &a_state)
{
    corpus const &l_texts = escaped_texts(static_cast<int>(a_state.range(0)));
    for (auto l_unused : a_state) {
        for (std::string const &l_text : l_texts) {
            benchmark::DoNotOptimize(ordwel::url_decode(l_text));
        }
    }
    count(a_state, l_texts);
}
BENCHMARK(ordwel_url_decode_short)->Arg(3)->Arg(10)->Arg(40);

#if defined(ORDWEL_HAVE_LIBCURL)

struct curl_session {
    curl_session() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~curl_session() { curl_global_cleanup(); }
};

// One parse, then every part that curl knows: its options are what ordwel calls the logon domain's
// neighbour, its port the service; curl has no authority or scheme-specific part.
void curl_getters(benchmark::State &a_state, corpus const &a_corpus, unsigned int a_flags)
{
    static curl_session const k_session;
    CURLU *const l_handle = curl_url();
    std::int64_t l_rejected = 0;
    for (auto l_unused : a_state) {
        for (std::string const &l_url : a_corpus) {
            if (curl_url_set(l_handle, CURLUPART_URL, l_url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
                ++l_rejected;
                continue;
            }
            for (CURLUPart const l_part :
                 {CURLUPART_SCHEME, CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_HOST,
                  CURLUPART_PORT, CURLUPART_PATH, CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
                char *l_value = nullptr;
                if (curl_url_get(l_handle, l_part, &l_value, a_flags) == CURLUE_OK) {
                    benchmark::DoNotOptimize(l_value);
                    curl_free(l_value);
                }
            }
        }
    }
    curl_url_cleanup(l_handle);
    a_state.counters["rejected"] = static_cast<double>(l_rejected);
    count(a_state, a_corpus);
}

void curl_all_getters(benchmark::State &a_state)
{
    curl_getters(a_state, varied_corpus(), 0);
}
BENCHMARK(curl_all_getters)->Unit(benchmark::kMillisecond);

void curl_all_getters_decoded(benchmark::State &a_state)
{
    curl_getters(a_state, varied_corpus(), CURLU_URLDECODE);
}
BENCHMARK(curl_all_getters_decoded)->Unit(benchmark::kMillisecond);

void curl_long_path_getters(benchmark::State &a_state)
{
    curl_getters(a_state, long_path_corpus(), 0);
}
BENCHMARK(curl_long_path_getters);

void curl_long_path_getters_decoded(benchmark::State &a_state)
{
    curl_getters(a_state, long_path_corpus(), CURLU_URLDECODE);
}
BENCHMARK(curl_long_path_getters_decoded);

void curl_easy_escape_text(benchmark::State &a_state)
{
    static curl_session const k_session;
    CURL *const l_curl = curl_easy_init();
    std::string const &l_text = plain_text();
    for (auto l_unused : a_state) {
        char *const l_result = curl_easy_escape(l_curl, l_text.data(), static_cast<int>(l_text.size()));
        benchmark::DoNotOptimize(l_result);
        curl_free(l_result);
    }
    curl_easy_cleanup(l_curl);
    a_state.SetBytesProcessed(a_state.iterations() * static_cast<std::int64_t>(l_text.size()));
}
BENCHMARK(curl_easy_escape_text);

void curl_unescape(CURL *a_curl, std::string const &a_text)
{
    int l_length = 0;
    char *const l_result = curl_easy_unescape(a_curl, a_text.data(), static_cast<int>(a_text.size()), &l_length);
    benchmark::DoNotOptimize(l_result);
    curl_free(l_result);
}

void curl_easy_unescape_text(benchmark::State &a_state)
{
    static curl_session const k_session;
    CURL *const l_curl = curl_easy_init();
    std::string const &l_text = encoded_text();
    for (auto l_unused : a_state) {
        curl_unescape(l_curl, l_text);
    }
    curl_easy_cleanup(l_curl);
    a_state.SetBytesProcessed(a_state.iterations() * static_cast<std::int64_t>(l_text.size()));
}
BENCHMARK(curl_easy_unescape_text);

void curl_easy_unescape_short(benchmark::State &a_state)
{
    static curl_session const k_session;
    CURL *const l_curl = curl_easy_init();
    corpus const &l_texts = escaped_texts(static_cast<int>(a_state.range(0)));
    for (auto l_unused : a_state) {
        for (std::string const &l_text : l_texts) {
            curl_unescape(l_curl, l_text);
        }
    }
    curl_easy_cleanup(l_curl);
    count(a_state, l_texts);
}
BENCHMARK(curl_easy_unescape_short)->Arg(3)->Arg(10)->Arg(40);

#endif

} // namespace
