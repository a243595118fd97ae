// The file forms (the Ex exports) as callers use them: an output that names
// the input is refused before anything of it changes, inputs that the user
// may only read are read, and a form that fails leaves no output that looks
// like a result (the finished blocks of the chunked forms stay).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "frame/last_error.h"
#include "keysign.h"
#include "rsa/chunked_envelope_file.h"
#include "support/children.h"
#include "support/demo_token.h"

namespace {

using namespace testsupport;

constexpr char kData[] = "contract: the parties agree to sign\n";
constexpr int kOpenFileCode = -10101025;

// What the forms work with: the demo token's session and certificates, and
// a folder of files.
struct Env {
  CertRecord rsa{}, sm2{};
  std::string rsaCert, sm2Cert;
  std::string dir, data;
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

// 0 when the form succeeded, else its last-error code.
int Outcome() { return g_lastError; }
int Outcome(int result) { return result == 0 ? 0 : g_lastError != 0 ? g_lastError : result; }

struct Form {
  const char* name;
  // Makes the form's input from the data file; the path of the input.
  std::function<std::string(Env&)> input;
  // Runs the form over that input (and the data file where it takes one).
  std::function<int(Env&, const std::string& in, const std::string& out)> run;
  bool writes;  // has an output file
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

std::string DataFile(Env& e) { return e.data; }

// A maker's output over the data file, for the forms that read it.
template <typename Make>
std::string Made(Env& e, const char* name, Make make) {
  CString ignored;
  make(e, e.File(name).c_str(), ignored);
  return e.File(name);
}

const Form kForms[] = {
    // Every form with an output file.  The envelope forms that come go here.
    {"DetachSignEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       DetachSignEx("", in.c_str(), &e.rsa, out.c_str(), s);
       return Outcome();
     },
     true},
    {"AttachSignEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       AttachSignEx("", in.c_str(), &e.rsa, out.c_str(), s);
       return Outcome();
     },
     true},
    {"SignEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       SignEx("", in.c_str(), &e.rsa, out.c_str(), s);
       return Outcome();
     },
     true},
    {"EncryptEnvelopEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       EncryptEnvelopEx(in.c_str(), e.rsaCert.c_str(), out.c_str(), s);
       return Outcome();
     },
     true},
    {"CreateSignedEnvelopEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       CreateSignedEnvelopEx("", in.c_str(), e.rsaCert.c_str(), out.c_str(), &e.rsa, s);
       return Outcome();
     },
     true},
    {"DecryptEnvelopEx",
     [](Env& e) {
       return Made(e, "envelope", [](Env& e, const char* out, CString& s) {
         EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), out, s);
       });
     },
     [](Env&, const std::string& in, const std::string& out) {
       return Outcome(DecryptEnvelopEx(in.c_str(), out.c_str()));
     },
     true},
    {"VerifySignedEnvelopEx",
     [](Env& e) {
       return Made(e, "signed-envelope", [](Env& e, const char* out, CString& s) {
         CreateSignedEnvelopEx("", e.data.c_str(), e.rsaCert.c_str(), out, &e.rsa, s);
       });
     },
     [](Env&, const std::string& in, const std::string& out) {
       return Outcome(VerifySignedEnvelopEx(in.c_str(), out.c_str()));
     },
     true},
    {"SM2SignEx", DataFile,
     [](Env&, const std::string& in, const std::string& out) {
       CString s;
       SM2SignEx(in.c_str(), out.c_str(), s);
       return Outcome();
     },
     true},
    {"GMSM2SignEx", DataFile,
     [](Env&, const std::string& in, const std::string& out) {
       CString s;
       GMSM2SignEx(in.c_str(), out.c_str(), s);
       return Outcome();
     },
     true},
    {"SM2AttachSignEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       SM2AttachSignEx("", in.c_str(), &e.sm2, out.c_str(), s);
       return Outcome();
     },
     true},
    {"SM2DetachSignEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       SM2DetachSignEx("", in.c_str(), &e.sm2, out.c_str(), s);
       return Outcome();
     },
     true},
    // The forms that only read.
    {"VerifyDetachedSignEx",
     [](Env& e) {
       return Made(e, "p7-detached", [](Env& e, const char* out, CString& s) {
         DetachSignEx("", e.data.c_str(), &e.rsa, out, s);
       });
     },
     [](Env& e, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(VerifyDetachedSignEx("", in.c_str(), e.data.c_str(), &who));
     },
     false},
    {"VerifyAttachedSignEx",
     [](Env& e) {
       return Made(e, "p7-attached", [](Env& e, const char* out, CString& s) {
         AttachSignEx("", e.data.c_str(), &e.rsa, out, s);
       });
     },
     [](Env&, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(VerifyAttachedSignEx(in.c_str(), &who));
     },
     false},
    {"VerifySignEx",
     [](Env& e) {
       return Made(e, "rsa-raw", [](Env& e, const char* out, CString& s) {
         SignEx("", e.data.c_str(), &e.rsa, out, s);
       });
     },
     [](Env& e, const std::string& in, const std::string&) {
       return Outcome(VerifySignEx("", in.c_str(), e.data.c_str(), e.rsaCert.c_str()));
     },
     false},
    {"SM2VerifySignEx",
     [](Env& e) {
       return Made(e, "sm2-raw", [](Env& e, const char* out, CString& s) { SM2SignEx(e.data.c_str(), out, s); });
     },
     [](Env& e, const std::string& in, const std::string&) {
       return Outcome(SM2VerifySignEx("", in.c_str(), e.data.c_str(), e.sm2Cert.c_str()));
     },
     false},
    {"GMSM2VerifySignEx",
     [](Env& e) {
       return Made(e, "sm2-der", [](Env& e, const char* out, CString& s) { GMSM2SignEx(e.data.c_str(), out, s); });
     },
     [](Env& e, const std::string& in, const std::string&) {
       return Outcome(GMSM2VerifySignEx("", in.c_str(), e.data.c_str(), e.sm2Cert.c_str()));
     },
     false},
    {"SM2VerifyAttachSignEx",
     [](Env& e) {
       return Made(e, "gm-attached", [](Env& e, const char* out, CString& s) {
         SM2AttachSignEx("", e.data.c_str(), &e.sm2, out, s);
       });
     },
     [](Env&, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(SM2VerifyAttachSignEx(in.c_str(), &who));
     },
     false},
    {"SM2VerifyDetachSignEx",
     [](Env& e) {
       return Made(e, "gm-detached", [](Env& e, const char* out, CString& s) {
         SM2DetachSignEx("", e.data.c_str(), &e.sm2, out, s);
       });
     },
     [](Env& e, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(SM2VerifyDetachSignEx("", in.c_str(), e.data.c_str(), &who));
     },
     false},
    {"CheckFile",
     [](Env& e) {
       return Made(e, "checked-envelope", [](Env& e, const char* out, CString& s) {
         CreateSignedEnvelopEx("", e.data.c_str(), e.rsaCert.c_str(), out, &e.rsa, s);
       });
     },
     [](Env&, const std::string& in, const std::string&) { return Outcome(CheckFile(in.c_str())); },
     false},
};

std::vector<Form> Writers() {
  std::vector<Form> forms;
  for (const Form& f : kForms) {
    if (f.writes) forms.push_back(f);
  }
  return forms;
}

// Gives a folder and everything in it to a user.
bool GiveTree(const std::string& root, unsigned uid, unsigned gid) {
  if (lchown(root.c_str(), uid, gid) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (lchown(entry.path().c_str(), uid, gid) != 0) return false;
  }
  return true;
}

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// The demo token with its session open, shared by the tests of a process.
template <typename Param>
class FormsTest : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() { token_ = new DemoToken; }
  static void TearDownTestSuite() {
    delete token_;
    token_ = nullptr;
  }
  void SetUp() override {
    env_.rsa = token_->RsaRecord();
    env_.sm2 = token_->SigningRecord();
    env_.rsaCert = token_->rsaCertB64;
    env_.sm2Cert = token_->signCertB64;
    env_.dir = dir_.path();
    env_.data = dir_.File("data.txt");
    WriteFile(env_.data, kData);
    ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &env_.sm2), 0);
    g_lastError = 0;
  }
  void TearDown() override {
    SM2SignFinal();
    rsa::testing::SetChunkSize(0);
  }
  // The form's input, made and checked.
  std::string Input(const Form& f) {
    const std::string in = f.input(env_);
    EXPECT_TRUE(Exists(in)) << "no input for " << f.name;
    return in;
  }

  static DemoToken* token_;
  TempDir dir_;
  Env env_;
};
template <typename Param>
DemoToken* FormsTest<Param>::token_ = nullptr;

// --- The same file as input and output ---

enum class Naming { kSamePath, kDotted, kSymlink, kHardLink };

std::string NamingName(Naming naming) {
  static const char* const kNames[] = {"samePath", "dotted", "symlink", "hardLink"};
  return kNames[static_cast<int>(naming)];
}

class SameFile : public FormsTest<Form> {};

TEST_P(SameFile, IsRefusedAndTheInputStaysAsItWas) {
  const Form& form = GetParam();
  const std::string in = Input(form);
  const std::string before = ReadFile(in);
  const std::string name = std::filesystem::path(in).filename().string();
  for (Naming naming : {Naming::kSamePath, Naming::kDotted, Naming::kSymlink, Naming::kHardLink}) {
    SCOPED_TRACE(NamingName(naming));
    std::string out = in;
    if (naming == Naming::kDotted) out = env_.dir + "/./" + name;
    if (naming == Naming::kSymlink) {
      out = env_.File("link-to-" + name);
      ASSERT_EQ(symlink(in.c_str(), out.c_str()), 0);
    }
    if (naming == Naming::kHardLink) {
      out = env_.File("hard-" + name);
      ASSERT_EQ(link(in.c_str(), out.c_str()), 0);
    }
    g_lastError = 0;
    EXPECT_EQ(form.run(env_, in, out), kOpenFileCode);
    EXPECT_EQ(ReadFile(in), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SameFile, ::testing::ValuesIn(Writers()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Inputs the user may only read ---

class ReadOnlyInput : public FormsTest<Form> {};

TEST_P(ReadOnlyInput, IsReadByAUserWithoutFileAccessRights) {
  const Form& form = GetParam();
  const Nobody nobody = FindNobody();
  if (geteuid() == 0 && !nobody.found) GTEST_SKIP() << "no user nobody to run as";
  const std::string in = Input(form);
  // The inputs are the test user's, readable by everyone and writable by no one.
  ASSERT_EQ(chmod(in.c_str(), 0444), 0);
  ASSERT_EQ(chmod(env_.data.c_str(), 0444), 0);
  ASSERT_EQ(chmod(env_.dir.c_str(), 0755), 0);
  TempDir outDir;
  const std::string out = outDir.File("result");
  const std::string home = token_->home.path();
  const bool root = geteuid() == 0;
  // The child's own state and output folder are its user's.
  if (root) {
    ASSERT_TRUE(GiveTree(home, nobody.uid, nobody.gid) && GiveTree(outDir.path(), nobody.uid, nobody.gid));
  }
  const auto results = RaceChildren(1, [&](int) {
    if (!DropTo(nobody)) return std::string("<no drop>");
    const int code = form.run(env_, in, out);
    return std::to_string(code) + (Exists(out) ? " written" : "");
  });
  if (root) {
    ASSERT_TRUE(GiveTree(home, 0, 0) && GiveTree(outDir.path(), 0, 0));
  }
  EXPECT_EQ(results[0], form.writes ? "0 written" : "0");
  EXPECT_EQ(ReadFile(env_.data), kData);
}

INSTANTIATE_TEST_SUITE_P(Forms, ReadOnlyInput, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Forms that fail ---

constexpr char kOldOutput[] = "an earlier result";

// A chunked file of blocks that are no messages, with its length field.
std::string BrokenBlocks(const Env& e) {
  WriteFile(e.File("broken"), std::string("AAAAAAAAAAAA") + std::string("4\0\0\0\0\0\0\0", 8));
  return e.File("broken");
}

// Runs a form in a child whose files may not grow beyond limit bytes.
int RunWithFileLimit(const std::function<int()>& form, rlim_t limit) {
  const auto results = RaceChildren(1, [&](int) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("<no limit>");
    return std::to_string(form());
  });
  return std::atoi(results[0].c_str());
}

struct FailCase {
  const char* name;
  // Runs the failing form with this output; its outcome.
  std::function<int(Env&, const std::string& out)> run;
  int code;                  // the outcome
  const char* afterExisting;  // what an output that existed holds afterwards
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

const FailCase kFailures[] = {
    {"envelopeOfFirstChunkFails",
     [](Env& e, const std::string& out) {
       CString s;  // an SM2 certificate has no key for an RSA envelope
       EncryptEnvelopEx(e.data.c_str(), e.sm2Cert.c_str(), out.c_str(), s);
       return Outcome();
     },
     -10101003, kOldOutput},
    {"signedEnvelopeOfFirstChunkFails",
     [](Env& e, const std::string& out) {
       CString s;
       CreateSignedEnvelopEx("", e.data.c_str(), e.sm2Cert.c_str(), out.c_str(), &e.rsa, s);
       return Outcome();
     },
     -10101003, kOldOutput},
    {"firstBlockDoesNotOpen",
     [](Env& e, const std::string& out) { return Outcome(DecryptEnvelopEx(BrokenBlocks(e).c_str(), out.c_str())); },
     -10101003, kOldOutput},
    {"firstSignedBlockDoesNotOpen",
     [](Env& e, const std::string& out) { return Outcome(VerifySignedEnvelopEx(BrokenBlocks(e).c_str(), out.c_str())); },
     -10101003, kOldOutput},
    {"signatureTextDoesNotFit",
     [](Env& e, const std::string& out) {
       return RunWithFileLimit([&] {
         CString s;
         DetachSignEx("", e.data.c_str(), &e.rsa, out.c_str(), s);
         return Outcome();
       }, 64);
     },
     kOpenFileCode, ""},
    {"sm2SignedDataDoesNotFit",
     [](Env& e, const std::string& out) {
       return RunWithFileLimit([&] {
         CString s;
         SM2AttachSignEx("", e.data.c_str(), &e.sm2, out.c_str(), s);
         return Outcome();
       }, 64);
     },
     kOpenFileCode, ""},
    {"firstBlockDoesNotFit",
     [](Env& e, const std::string& out) {
       return RunWithFileLimit([&] {
         CString s;
         EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), out.c_str(), s);
         return Outcome();
       }, 64);
     },
     kOpenFileCode, ""},
};

class FailedForm : public FormsTest<std::tuple<FailCase, bool>> {};

TEST_P(FailedForm, LeavesNoOutputThatLooksLikeAResult) {
  const auto& [c, existed] = GetParam();
  const std::string out = env_.File("result");
  if (existed) WriteFile(out, kOldOutput);
  EXPECT_EQ(c.run(env_, out), c.code);
  if (existed) {
    EXPECT_EQ(ReadFile(out), c.afterExisting);
  } else {
    EXPECT_FALSE(Exists(out));
  }
  EXPECT_EQ(ReadFile(env_.data), kData);
}

INSTANTIATE_TEST_SUITE_P(Forms, FailedForm,
                         ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_outputExisted" : "_newOutput");
                         });

// --- What stays when a later chunk or block fails ---

constexpr size_t kSmallChunk = 8;  // the data makes five chunks

// The block length of a chunked file whose trailer is trailer bytes long.
size_t BlockLength(const std::string& file, size_t trailer) {
  return static_cast<size_t>(std::atoi(file.substr(file.size() - trailer, 8).c_str()));
}

// A chunked file of the data whose second block no longer opens.
std::string WithBrokenSecondBlock(Env& e, bool signedEnvelope) {
  rsa::testing::SetChunkSize(kSmallChunk);
  const std::string path = e.File(signedEnvelope ? "signed-chunks" : "chunks");
  CString ignored;
  if (signedEnvelope) {
    CreateSignedEnvelopEx("", e.data.c_str(), e.rsaCert.c_str(), path.c_str(), &e.rsa, ignored);
  } else {
    EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), path.c_str(), ignored);
  }
  std::string file = ReadFile(path);
  const size_t length = BlockLength(file, signedEnvelope ? rsa::kLongTrailer : rsa::kLengthFieldSize);
  file.replace(length, length, std::string(length, 'A'));
  WriteFile(path, file);
  return path;
}

struct KeptCase {
  const char* name;
  // Runs the form that fails part way; its outcome.
  std::function<int(Env&, const std::string& out)> run;
  int code;
  // Checks what the output holds afterwards.
  std::function<void(Env&, const std::string& kept)> check;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

void FirstChunkOfData(Env&, const std::string& kept) { EXPECT_EQ(kept, std::string(kData, kSmallChunk)); }

const KeptCase kKept[] = {
    {"decryptKeepsTheFirstBlocksContent",
     [](Env& e, const std::string& out) {
       return Outcome(DecryptEnvelopEx(WithBrokenSecondBlock(e, false).c_str(), out.c_str()));
     },
     -10101003, FirstChunkOfData},
    {"verifySignedKeepsTheFirstBlocksContent",
     [](Env& e, const std::string& out) {
       return Outcome(VerifySignedEnvelopEx(WithBrokenSecondBlock(e, true).c_str(), out.c_str()));
     },
     -10101003, FirstChunkOfData},
    {"encryptKeepsTheFirstBlockOnly",
     [](Env& e, const std::string& out) {
       rsa::testing::SetChunkSize(kSmallChunk);
       CString ignored;
       EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), e.File("reference").c_str(), ignored);
       const size_t length = BlockLength(ReadFile(e.File("reference")), rsa::kLengthFieldSize);
       // Room for the first block and a part of the second.
       return RunWithFileLimit([&] {
         CString s;
         EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), out.c_str(), s);
         return Outcome();
       }, static_cast<rlim_t>(length + length / 2));
     },
     kOpenFileCode,
     [](Env& e, const std::string& kept) {
       const std::string reference = ReadFile(e.File("reference"));
       EXPECT_EQ(kept.size(), BlockLength(reference, rsa::kLengthFieldSize));
       EXPECT_EQ(kept.substr(0, 4), reference.substr(0, 4));  // the start of an EnvelopedData
     }},
};

class LaterChunkFails : public FormsTest<KeptCase> {};

TEST_P(LaterChunkFails, KeepsWhatTheFinishedBlocksGave) {
  const KeptCase& c = GetParam();
  const std::string out = env_.File("result");
  EXPECT_EQ(c.run(env_, out), c.code);
  ASSERT_TRUE(Exists(out));
  c.check(env_, ReadFile(out));
}

INSTANTIATE_TEST_SUITE_P(Forms, LaterChunkFails, ::testing::ValuesIn(kKept),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
