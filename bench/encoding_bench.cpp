// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of turning a picture into the one-picture request body: Base64, then the URL-encoded
// form "image=<Base64>". Run by encoding.sh next to Python's urlencode of the same bytes.
//
//   qm_bench_encoding [--picture=FILE] [--write-body=FILE] [benchmark flags]
//
// Without --picture it encodes 20 MiB of random bytes made in memory. --write-body writes the
// form body once, so the script can compare it byte for byte with Python's.

#include "net/form_encoding.h"

#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

QByteArray picture;

QByteArray requestBody(const QByteArray& bytes)
{
    return qm::net::encodeForm({{"image", bytes.toBase64()}});
}

void Base64AndForm(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray body = requestBody(picture);
        benchmark::DoNotOptimize(body.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.size());
}
BENCHMARK(Base64AndForm)->Unit(benchmark::kMillisecond)->UseRealTime();

void Base64Only(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray text = picture.toBase64();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * picture.size());
}
BENCHMARK(Base64Only)->Unit(benchmark::kMillisecond)->UseRealTime();

void FormOnly(benchmark::State& state)
{
    const QByteArray text = picture.toBase64();
    for (auto _ : state) {
        QByteArray body = qm::net::encodeForm({{"image", text}});
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(FormOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

bool takeOption(const char* arg, const char* name, std::string& value)
{
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) == 0 && arg[length] == '=') {
        value = arg + length + 1;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string picturePath;
    std::string bodyPath;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && (takeOption(argv[i], "--picture", picturePath) ||
                      takeOption(argv[i], "--write-body", bodyPath))) {
            continue;
        }
        rest.push_back(argv[i]);
    }

    if (picturePath.empty()) {
        picture.resize(20 * 1024 * 1024);
        QRandomGenerator generator(20240601);
        generator.fillRange(reinterpret_cast<quint32*>(picture.data()),
                            picture.size() / qsizetype(sizeof(quint32)));
    } else {
        QFile file(QString::fromStdString(picturePath));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", picturePath.c_str());
            return 2;
        }
        picture = file.readAll();
    }

    if (!bodyPath.empty()) {
        QFile out(QString::fromStdString(bodyPath));
        const QByteArray body = requestBody(picture);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(body) != body.size()) {
            std::fprintf(stderr, "cannot write %s\n", bodyPath.c_str());
            return 2;
        }
    }

    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
