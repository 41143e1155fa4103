// The progress store. Even first byte: a random sequence of writes, reads and reopenings must read back
// exactly what was written (any bytes in keys and texts, every int), and a healthy store logs nothing. Odd
// first byte: a store is written, its closed file damaged (bytes overwritten, cut or extended), and reopened:
// it must open (kept, or moved aside with a warning and started fresh), never crash, and take and keep new
// writes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Log.h"

namespace fs = std::filesystem;
using kb::engine::SqlitePreferenceStore;

namespace {

const kb::fuzz::ScratchFolder& folder() {
    static const kb::fuzz::ScratchFolder f;  // removed at exit
    return f;
}

fs::path storeFile() { return folder().path() / "progress.sqlite"; }

// Every file of the last run goes, including stores moved aside.
void removeStores() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder().path(), ec)) fs::remove(entry.path(), ec);
}

using Stored = std::variant<int, std::string>;
using Model = std::map<std::string, Stored>;

std::string key(FuzzedDataProvider& in) {
    // Mostly a few keys (overwrites, case, kind changes), sometimes any bytes.
    static const char* const pool[] = {"Total_Coin", "total_coin", "Current_Car", "PrchasedVehicle1",
                                       "AdsEnabled", "",           "k",           "'; DROP TABLE preferences; --"};
    if (in.ConsumeBool()) return pool[in.ConsumeIntegralInRange<std::size_t>(0, std::size(pool) - 1)];
    return in.ConsumeRandomLengthString(64);
}

void checkKey(kb::PreferenceStore& store, const std::string& k, const Model& model) {
    const auto it = model.find(k);
    const int* i = it == model.end() ? nullptr : std::get_if<int>(&it->second);
    const std::string* s = it == model.end() ? nullptr : std::get_if<std::string>(&it->second);
    kb::fuzz::check(store.getInt(k) == (i ? *i : 0), "int of key \"" + k + "\" reads back wrong");
    kb::fuzz::check(store.getString(k) == (s ? *s : std::string()), "text of key \"" + k + "\" reads back wrong");
}

void checkAll(kb::PreferenceStore& store, const Model& model) {
    for (const auto& [k, v] : model) checkKey(store, k, model);
}

std::unique_ptr<SqlitePreferenceStore> open() {
    try {
        return SqlitePreferenceStore::open(storeFile());
    } catch (const std::exception& e) {
        kb::fuzz::broken(std::string("the store does not open: ") + e.what());
    }
}

void roundTrip(FuzzedDataProvider& in) {
    kb::log::Capture log;
    Model model;
    auto store = open();
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: {
                const std::string k = key(in);
                const int v = in.ConsumeIntegral<int>();
                store->setInt(k, v);
                model[k] = v;
                break;
            }
            case 1: {
                const std::string k = key(in);
                std::string v = in.ConsumeRandomLengthString(400);
                store->setString(k, v);
                model[k] = std::move(v);
                break;
            }
            case 2:
            case 3: checkKey(*store, key(in), model); break;
            case 4:
                store.reset();
                store = open();
                checkAll(*store, model);
                break;
            case 5: checkAll(*store, model); break;
        }
    }
    store.reset();
    store = open();
    checkAll(*store, model);
    // Reading a text as a number warns of the stored value (checkKey reads every key both ways); anything else
    // a healthy store logs is a fault.
    for (const std::string& line : log.texts())
        if (line.rfind("Stored \"", 0) != 0) kb::fuzz::broken("a healthy store logged: " + line);
}

void damage(FuzzedDataProvider& in) {
    Model model;
    {
        auto store = open();
        const int writes = in.ConsumeIntegralInRange(1, 60);
        for (int i = 0; i < writes; ++i) {
            const std::string k = key(in);
            if (in.ConsumeBool()) {
                const int v = in.ConsumeIntegral<int>();
                store->setInt(k, v);
                model[k] = v;
            } else {
                std::string v = in.ConsumeRandomLengthString(3000);
                store->setString(k, v);
                model[k] = std::move(v);
            }
        }
    }
    std::string bytes;
    {
        std::ifstream f(storeFile(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    while (in.remaining_bytes() > 0 && !bytes.empty()) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: {  // overwrite a run of bytes
                std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1);
                const std::string with = in.ConsumeRandomLengthString(64);
                for (char c : with) bytes[at++ % bytes.size()] = c;
                break;
            }
            case 1: bytes.resize(in.ConsumeIntegralInRange<std::size_t>(0, bytes.size())); break;
            case 2: bytes += in.ConsumeRandomLengthString(5000); break;
            case 3: {  // zero a page-aligned range
                const std::size_t page = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() / 4096);
                for (std::size_t i = page * 4096; i < bytes.size() && i < page * 4096 + 4096; ++i) bytes[i] = 0;
                break;
            }
        }
    }
    {
        std::ofstream f(storeFile(), std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    kb::log::Capture log;
    auto store = open();
    bool fresh = false;
    for (const std::string& line : log.texts()) fresh |= line.find("is not a valid store") != std::string::npos;
    if (fresh) {
        for (const auto& [k, v] : model) checkKey(*store, k, Model{});  // nothing of the bad file is read
    } else {
        for (const auto& [k, v] : model) {  // whatever a damaged page says, reading never fails
            (void)store->getInt(k);
            (void)store->getString(k);
        }
    }
    store->setInt("after", 42);
    store->setString("after text", "Yes");
    kb::fuzz::check(store->getInt("after") == 42 && store->getString("after text") == "Yes",
                    "a write to a reopened store does not read back");
    // A file that passed the checks (or the fresh one) must take writes and keep them.
    if (log.errorCount() != 0) kb::fuzz::broken("a store that opened refuses writes: " + log.texts().back());
    store.reset();
    store = open();
    kb::fuzz::check(store->getInt("after") == 42 && store->getString("after text") == "Yes",
                    "a write reported as saved was lost at the next start");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::fuzz::quietLog();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    removeStores();
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool())
        damage(in);
    else
        roundTrip(in);
    removeStores();
    return 0;
}
