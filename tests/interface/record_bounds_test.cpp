// Every export that takes a caller's CertRecord reads its fields no further
// than their widths: the record is filled with 0xFF bytes (no terminator in
// any field) and ends where an unreadable page begins, so a read past it
// faults in every build, not only under ASan.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "keysign.h"
#include "support/demo_token.h"

namespace {

using testsupport::kDemoPin;

// A record whose last byte sits just before a page that cannot be read.
class GuardedRecord {
 public:
  // Lays the record out from the back: whole pages big enough for it, then one guard page, with
  // the record pushed up against the guard.
  GuardedRecord() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds the record size up to whole pages and adds one for the guard. A record of 5000 bytes
    // with 4096-byte pages would give 9095 / 4096 * 4096 = 8192, plus 4096, so 12288.
    span_ = (sizeof(CertRecord) + page_ - 1) / page_ * page_ + page_;
    void* mapped = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<char*>(mapped);
    // mprotect needs a page-aligned address, which holds because span_ is a multiple of page_. The
    // pages before the guard stay writable, since the test fills the record through them.
    if (mprotect(base_ + span_ - page_, page_, PROT_NONE) != 0) throw std::runtime_error("mprotect");
    // The record ends on a page boundary, so its start is aligned only when its size is a multiple
    // of its alignment.
    static_assert(sizeof(CertRecord) % alignof(CertRecord) == 0);
    // In the 5000-byte example the record starts at 12288 - 4096 - 5000 = 3192 and its last byte
    // is 8191, right before the guard at 8192. The unused bytes lie in front, where a read does
    // not fault.
    rec_ = reinterpret_cast<CertRecord*>(base_ + span_ - page_ - sizeof(CertRecord));
  }
  ~GuardedRecord() { munmap(base_, span_); }
  // One object owns the mapping; a copy would unmap the same range a second time.
  GuardedRecord(const GuardedRecord&) = delete;
  GuardedRecord& operator=(const GuardedRecord&) = delete;
  CertRecord* get() const { return rec_; }

 private:
  size_t page_ = 0, span_ = 0;
  char* base_ = nullptr;
  CertRecord* rec_ = nullptr;
};

enum class Fill {
  kAll,           // every byte 0xFF
  kCertThenFill,  // a real certificate's Base64 first, every other byte 0xFF
};

struct Files {
  std::string in, out, message;
};

// The call returns nothing because the export's own result does not matter here: refusing the
// record passes just as well as accepting it.
struct RecordCase {
  const char* name;
  std::function<void(CertRecord*, const Files&)> call;
};

// An export is covered only through its row here. The name becomes part of the test's name, so it
// must be unique and made of characters that gtest accepts there.
const RecordCase kCases[] = {
    {"DetachSign", [](CertRecord* r, const Files&) { CString out; DetachSign("", "data", r, out); }},
    {"DetachSignEx", [](CertRecord* r, const Files& f) { CString out; DetachSignEx("", f.in.c_str(), r, f.out.c_str(), out); }},
    {"AttachSign", [](CertRecord* r, const Files&) { CString out; AttachSign("", "data", r, out); }},
    {"AttachSignEx", [](CertRecord* r, const Files& f) { CString out; AttachSignEx("", f.in.c_str(), r, f.out.c_str(), out); }},
    {"Sign", [](CertRecord* r, const Files&) { CString out; Sign("", "data", r, out); }},
    {"SignEx", [](CertRecord* r, const Files& f) { CString out; SignEx("", f.in.c_str(), r, f.out.c_str(), out); }},
    {"VerifyDetachedSign", [](CertRecord* r, const Files&) { VerifyDetachedSign("AAAA", "data", r); }},
    {"VerifyDetachedSignEx", [](CertRecord* r, const Files& f) { VerifyDetachedSignEx("AAAA", "", f.in.c_str(), r); }},
    {"VerifyAttachedSign", [](CertRecord* r, const Files&) { VerifyAttachedSign("AAAA", r); }},
    {"VerifyAttachedSignEx", [](CertRecord* r, const Files& f) { VerifyAttachedSignEx(f.message.c_str(), r); }},
    {"CreateSignedEnvelop",
     [](CertRecord* r, const Files&) { CString out; CreateSignedEnvelop("", "data", "AAAA", r, out); }},
    {"CreateSignedEnvelopEx",
     [](CertRecord* r, const Files& f) { CString out; CreateSignedEnvelopEx("", f.in.c_str(), "AAAA", f.out.c_str(), r, out); }},
    {"SM2SignInit", [](CertRecord* r, const Files&) { SM2SignInit("", r); }},
    {"SM2SignInitForPIN", [](CertRecord* r, const Files&) { SM2SignInitForPIN(kDemoPin, "", r); }},
    {"SM2SignLoginInit", [](CertRecord* r, const Files&) { SM2SignLoginInit("", r); }},
    {"SM2DecryptInit", [](CertRecord* r, const Files&) { SM2DecryptInit(r); }},
    {"SM2AttachSign", [](CertRecord* r, const Files&) { CString out; SM2AttachSign("", "data", r, out); }},
    {"SM2DetachSign", [](CertRecord* r, const Files&) { CString out; SM2DetachSign("", "data", r, out); }},
    {"SM2AttachSignEx",
     [](CertRecord* r, const Files& f) { CString out; SM2AttachSignEx("", f.in.c_str(), r, f.out.c_str(), out); }},
    {"SM2DetachSignEx",
     [](CertRecord* r, const Files& f) { CString out; SM2DetachSignEx("", f.in.c_str(), r, f.out.c_str(), out); }},
    {"SM2VerifyAttachSign", [](CertRecord* r, const Files&) { SM2VerifyAttachSign("AAAA", r); }},
    {"SM2VerifyAttachSignEx", [](CertRecord* r, const Files& f) { SM2VerifyAttachSignEx(f.message.c_str(), r); }},
    {"SM2VerifyDetachSign", [](CertRecord* r, const Files&) { SM2VerifyDetachSign("AAAA", "data", r); }},
    {"SM2VerifyDetachSignEx",
     [](CertRecord* r, const Files& f) { SM2VerifyDetachSignEx("AAAA", "", f.in.c_str(), r); }},
    {"SetCert", [](CertRecord* r, const Files&) { SetCert("SC", "CN=matches nothing", "", "", "", "", r); }},
    {"SetCertEx", [](CertRecord* r, const Files&) { SetCertEx("SC", "CN=matches nothing", "", "", "", "", "SM2", r); }},
    {"GetCertInfo",
     [](CertRecord* r, const Files&) {
       // One record goes through the whole range of types, as different types may read different
       // fields.
       for (int type = 0; type <= 10; ++type) {
         CString out;
         GetCertInfo(type, "2.5.29.15", r, out);
       }
     }},
};

class UnterminatedRecord : public testsupport::SharedDemoToken<::testing::TestWithParam<RecordCase>> {
 protected:
  void SetUp() override {
    files_.in = token_->home.File("in.txt");
    files_.out = token_->home.File("out.txt");
    files_.message = token_->home.File("message.txt");
    testsupport::WriteFile(files_.in, "data");
    testsupport::WriteFile(files_.message, "AAAA");
    // The logging exports write their daily log file here.
    savedDir_ = std::filesystem::current_path();
    // The working directory belongs to the whole process, so the old one is saved before this and
    // TearDown goes back to it.
    std::filesystem::current_path(token_->home.path());
    // The signing exports then reach the record on an open session.
    CertRecord good = token_->SigningRecord();
    // The session is opened with a well-formed record, not the guarded one. A failure here skips
    // the test body, but TearDown still runs.
    ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &good), 0);
  }
  void TearDown() override {
    SM2SignFinal();
    std::filesystem::current_path(savedDir_);
  }

  Files files_;
  std::filesystem::path savedDir_;
};

// There is nothing to expect after the call: returning from it is the pass, and a fault ends the
// test process.
TEST_P(UnterminatedRecord, IsReadNoFurtherThanItsFields) {
  const RecordCase& c = GetParam();
  for (Fill fill : {Fill::kAll, Fill::kCertThenFill}) {
    SCOPED_TRACE(fill == Fill::kAll ? "every byte 0xFF" : "a certificate, then 0xFF");
    // A fresh record for each fill, so nothing an export writes into the first one reaches the
    // second.
    GuardedRecord rec;
    // Without a zero byte anywhere, an unbounded string read that starts in any field runs on
    // through the later ones into the guard page. A read that stops inside the record does not
    // fault.
    std::memset(rec.get(), 0xFF, sizeof(CertRecord));
    if (fill == Fill::kCertThenFill) {
      // size() leaves out the terminator, so the real text runs straight into 0xFF bytes. The copy
      // checks no length: the certificate text has to fit the field.
      std::memcpy(rec.get()->strCertBase64, token_->signCertB64.data(), token_->signCertB64.size());
    }
    c.call(rec.get(), files_);  // a read past the record faults here
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, UnterminatedRecord, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
