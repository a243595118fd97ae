// The software SKF token, loaded through the system's loader as a key
// maker's library is, checked against OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstring>

#include "support/softskf.h"

namespace {

using namespace testsupport;

// Sixteen characters plus the terminating NUL, so sizeof is 17 while the ID length handed to the
// token and to OpenSSL is 16. Both sides must hash the same ID, or their SM2 digests differ and no
// signature made on one side verifies on the other.
constexpr char kUserId[] = "1234567812345678";

// Each test starts with the device, application and container open but no PIN verified. Tests that
// use a private key or a user-only file call Login first, and some rely on the logged-out state to
// see the refusal.
class SoftSkf : public ::testing::Test {
 protected:
  void SetUp() override { token.Open(); }

  const SkfFunctions& fn() { return token.fn(); }

  // An ASSERT in a helper returns only from the helper, so after a failed login the calling test
  // runs on and its next private key call fails as well.
  void Login() {
    ULONG retries = 0;
    ASSERT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kUserPin), &retries), SAR_OK);
  }

  // e = SM3(Z || M) (or SHA-1 of M) computed by the token.
  Bytes Digest(ULONG alg, ECCPUBLICKEYBLOB* pub, const std::string& message) {
    // With a public key the token hashes Z, built from the ID and the key, ahead of the message.
    // With a null key the ID is null and its length 0, and the result is the plain hash of the
    // message.
    HANDLE hash = nullptr;
    unsigned char id[sizeof kUserId];
    std::memcpy(id, kUserId, sizeof id);
    EXPECT_EQ(fn().SKF_DigestInit(token.dev, alg, pub, pub ? id : nullptr, pub ? 16 : 0, &hash), SAR_OK);
    ULONG size = 0;
    // A null output buffer asks only for the size. The hash must stay open after this query,
    // because the next call runs on the same handle with the same message.
    EXPECT_EQ(fn().SKF_Digest(hash, reinterpret_cast<BYTE*>(const_cast<char*>(message.data())),
                              static_cast<ULONG>(message.size()), nullptr, &size),
              SAR_OK);
    Bytes out(size);
    EXPECT_EQ(fn().SKF_Digest(hash, reinterpret_cast<BYTE*>(const_cast<char*>(message.data())),
                              static_cast<ULONG>(message.size()), out.data(), &size),
              SAR_OK);
    fn().SKF_CloseHandle(hash);
    out.resize(size);
    return out;
  }

  SoftSkfToken token;
};

// A failed run gives a marker text instead of its output, so a comparison with expected output
// cannot pass by accident. A test can also compare with the marker to demand a failure. Standard
// error is dropped and never reaches the result.
std::string Openssl(const std::string& args, const std::string& input = "") {
  auto r = Run("openssl " + args + " 2>/dev/null", input);
  return r.exitCode == 0 ? r.out : "<openssl failed>";
}

TEST_F(SoftSkf, PrivateKeyOperationsRefuseUntilTheUserPinIsVerified) {
  Bytes e(32, 0x5A);
  ECCSIGNATUREBLOB sig{};
  EXPECT_EQ(fn().SKF_ECCSignData(token.con, e.data(), 32, &sig), SAR_USER_NOT_LOGGED_IN);

  ECCCIPHERBLOB* blob = nullptr;
  std::vector<uint8_t> wrapped(SKF_ECC_CIPHER_BUFFER);
  blob = reinterpret_cast<ECCCIPHERBLOB*>(wrapped.data());
  HANDLE key = nullptr;
  // Wrapping a session key takes only the public key, so it works before login. It gives the test
  // a well-formed blob for the container's own encryption key, which means the refusals below come
  // from the missing PIN and not from bad input.
  ASSERT_EQ(fn().SKF_ECCExportSessionKey(token.con, SGD_SMS4_ECB, &token.encPub, blob, &key), SAR_OK);
  fn().SKF_CloseHandle(key);
  EXPECT_EQ(fn().SKF_ImportSessionKey(token.con, SGD_SMS4_ECB, wrapped.data(), 256, &key), SAR_USER_NOT_LOGGED_IN);
  ULONG length = 16;
  uint8_t plain[16];
  EXPECT_EQ(token.extra.PrvKeyDecrypt(token.con, 1, wrapped.data(), plain, &length), SAR_USER_NOT_LOGGED_IN);

  // A PIN verified on another handle of the same application does not count.
  HAPPLICATION other = nullptr;
  ASSERT_EQ(fn().SKF_OpenApplication(token.dev, SkfText(kApplication), &other), SAR_OK);
  ULONG retries = 0;
  ASSERT_EQ(fn().SKF_VerifyPIN(other, USER_TYPE, SkfText(kUserPin), &retries), SAR_OK);
  EXPECT_EQ(fn().SKF_ECCSignData(token.con, e.data(), 32, &sig), SAR_USER_NOT_LOGGED_IN);
  fn().SKF_CloseApplication(other);

  // The same digest and the same wrapped blob that were refused above now succeed, which pins the
  // cause on the login of this application handle. The 16 bytes that come out are the wrapped
  // session key.
  Login();
  EXPECT_EQ(fn().SKF_ECCSignData(token.con, e.data(), 32, &sig), SAR_OK);
  EXPECT_EQ(token.extra.PrvKeyDecrypt(token.con, 1, wrapped.data(), plain, &length), SAR_OK);
  EXPECT_EQ(length, 16u);
}

TEST_F(SoftSkf, SignatureOverTheTokenDigestVerifiesWithOpenssl) {
  if (!HaveTool("openssl")) GTEST_SKIP();
  Login();
  const std::string message = "The quick brown fox 中文";
  // The token signs the 32-byte e as it stands and does no hashing of its own. The public key
  // passed here must therefore be the one that belongs to the signing key, because it goes into Z.
  Bytes e = Digest(SGD_SM3, &token.signPub, message);
  ASSERT_EQ(e.size(), 32u);
  ECCSIGNATUREBLOB sig{};
  ASSERT_EQ(fn().SKF_ECCSignData(token.con, e.data(), 32, &sig), SAR_OK);

  TempDir dir;
  WriteFile(dir.File("pub.pem"), PublicPem(Sm2Public(token.signPub).get()));
  Bytes der = SignatureDer(sig);
  WriteFile(dir.File("sig.der"), std::string(der.begin(), der.end()));
  WriteFile(dir.File("msg"), message);
  // OpenSSL gets the raw message and computes Z and SM3 itself from the public key and the distid.
  // The check thus covers the token's digest as well as its signature.
  const std::string verify = "pkeyutl -verify -pubin -inkey " + ShellQuote(dir.File("pub.pem")) +
                             " -rawin -digest sm3 -pkeyopt distid:" + kUserId + " -in " +
                             ShellQuote(dir.File("msg")) + " -sigfile " + ShellQuote(dir.File("sig.der"));
  EXPECT_NE(Openssl(verify).find("Signature Verified Successfully"), std::string::npos);
  // The command names files and not their content, so the same string now checks a changed message
  // against the old signature. The success just before shows that this failure comes from the
  // message and not from a broken command.
  WriteFile(dir.File("msg"), message + ".");
  EXPECT_EQ(Openssl(verify), "<openssl failed>");
}

TEST_F(SoftSkf, OpensslSignatureVerifiesWithExtEccVerify) {
  PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
  ASSERT_TRUE(key);
  const std::string message = "signed by OpenSSL";
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = nullptr;
  ASSERT_EQ(EVP_DigestSignInit(md, &pctx, EVP_sm3(), nullptr, key.get()), 1);
  // The ID has to be set after the init, which creates pctx, and before the signing call, because
  // Z is hashed ahead of the message.
  ASSERT_GT(EVP_PKEY_CTX_set1_id(pctx, kUserId, 16), 0);
  size_t n = 0;
  // The first call reports only an upper bound for the DER signature. The second writes the real
  // length to n, which can be smaller since r and s are encoded without needless leading zeros, so
  // the buffer is cut to n afterwards.
  ASSERT_EQ(EVP_DigestSign(md, nullptr, &n, reinterpret_cast<const uint8_t*>(message.data()), message.size()), 1);
  Bytes der(n);
  ASSERT_EQ(EVP_DigestSign(md, der.data(), &n, reinterpret_cast<const uint8_t*>(message.data()), message.size()), 1);
  der.resize(n);
  EVP_MD_CTX_free(md);

  ECCPUBLICKEYBLOB pub = BlobOf(key.get());
  ECCSIGNATUREBLOB sig = SignatureBlob(der);
  Bytes e = Digest(SGD_SM3, &pub, message);
  EXPECT_EQ(fn().SKF_ExtECCVerify(token.dev, &pub, e.data(), 32, &sig), SAR_OK);
  Bytes other = Digest(SGD_SM3, &pub, message + "!");
  EXPECT_NE(fn().SKF_ExtECCVerify(token.dev, &pub, other.data(), 32, &sig), SAR_OK);
  // r and s are 64-byte fields with the 256-bit value in the last 32 bytes. Index 63 is thus the
  // lowest byte of s, and flipping its lowest bit gives another number in place of the signed one.
  sig.s[63] ^= 1;
  EXPECT_NE(fn().SKF_ExtECCVerify(token.dev, &pub, e.data(), 32, &sig), SAR_OK);
}

// GM/T 0003.5 example on the recommended curve: ID "1234567812345678",
// message "message digest".
TEST_F(SoftSkf, DigestWithPublicKeyAndIdMatchesTheStandardsExample) {
  // The coordinate fields hold 64 bytes and a 256-bit value sits at their right end. Copying to
  // offset 32 after zeroing the blob leaves bytes 0 to 31 as leading zeros. A copy to offset 0
  // would describe a different point.
  ECCPUBLICKEYBLOB pub{};
  pub.BitLen = 256;
  Bytes x = FromHex("09F9DF311E5421A150DD7D161E4BC5C672179FAD1833FC076BB08FF356F35020");
  Bytes y = FromHex("CCEA490CE26775A52DC6EA718CC1AA600AED05FBF35E084A6632F6072DA9AD13");
  std::memcpy(pub.XCoordinate + 32, x.data(), 32);
  std::memcpy(pub.YCoordinate + 32, y.data(), 32);
  Bytes e = Digest(SGD_SM3, &pub, "message digest");
  EXPECT_EQ(e, FromHex("F0B43E94BA45ACCAACE692ED534382EB17E6AB5A19CE7B31F4486FDFC0D28640"));

  // r and s follow the same right-aligned layout as the coordinates. Verifying the published
  // signature against the e computed above ties the digest and the verification to one known
  // answer, independent of OpenSSL.
  ECCSIGNATUREBLOB sig{};
  Bytes r = FromHex("F5A03B0648D2C4630EEAC513E1BB81A15944DA3827D5B74143AC7EACEEE720B3");
  Bytes s = FromHex("B1B6AA29DF212FD8763182BC0D421CA1BB9038FD1F7F42D4840B69C485BBC1AA");
  std::memcpy(sig.r + 32, r.data(), 32);
  std::memcpy(sig.s + 32, s.data(), 32);
  EXPECT_EQ(fn().SKF_ExtECCVerify(token.dev, &pub, e.data(), 32, &sig), SAR_OK);
}

// Covers the branch of Digest without a public key for both algorithms: 20 bytes for SHA-1 and 32
// for SM3, each equal to the well-known hash of "abc" with no Z in front.
TEST_F(SoftSkf, Sha1DigestIsPlainSha1) {
  Bytes d = Digest(SGD_SHA1, nullptr, "abc");
  EXPECT_EQ(d, FromHex("A9993E364706816ABA3E25717850C26C9CD0D89D"));
  Bytes plainSm3 = Digest(SGD_SM3, nullptr, "abc");
  EXPECT_EQ(plainSm3, FromHex("66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0"));
}

TEST_F(SoftSkf, ExtEccEncryptDecryptsWithOpensslAndBack) {
  if (!HaveTool("openssl")) GTEST_SKIP();
  TempDir dir;
  PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
  WriteFile(dir.File("key.pem"), PrivatePem(key.get()));
  ECCPUBLICKEYBLOB pub = BlobOf(key.get());
  const std::string plain = "sixteen byte key and some more";
  // The blob ends in ciphertext of variable length, so it is laid over a larger byte buffer
  // instead of being declared as a plain struct.
  std::vector<uint8_t> buffer(SKF_ECC_CIPHER_BUFFER, 0);
  auto* blob = reinterpret_cast<ECCCIPHERBLOB*>(buffer.data());
  ASSERT_EQ(fn().SKF_ExtECCEncrypt(token.dev, &pub, reinterpret_cast<BYTE*>(const_cast<char*>(plain.data())),
                                   static_cast<ULONG>(plain.size()), blob),
            SAR_OK);
  // SM2 ciphertext is as long as its plaintext, here 30 bytes, with no padding. The curve point
  // and the hash have fields of their own and do not count in CipherLen.
  EXPECT_EQ(blob->CipherLen, plain.size());
  Bytes der = CipherDer(blob);
  WriteFile(dir.File("c.der"), std::string(der.begin(), der.end()));
  EXPECT_EQ(Openssl("pkeyutl -decrypt -inkey " + ShellQuote(dir.File("key.pem")) + " -in " +
                    ShellQuote(dir.File("c.der"))),
            plain);

  // OpenSSL encrypts for the token's encryption key; PrvKeyDecrypt opens it.
  WriteFile(dir.File("enc.pem"), PublicPem(Sm2Public(token.encPub).get()));
  const std::string cipher =
      Openssl("pkeyutl -encrypt -pubin -inkey " + ShellQuote(dir.File("enc.pem")), "a message for the key");
  // The command's output is binary DER held in a string, taken by iterators so that zero bytes
  // survive. It must be rearranged into the SKF blob before the token can read it.
  std::vector<uint8_t> wrapped = CipherBlob(Bytes(cipher.begin(), cipher.end()));
  Login();
  ULONG length = 0;
  ASSERT_EQ(token.extra.PrvKeyDecrypt(token.con, 1, wrapped.data(), nullptr, &length), SAR_OK);
  EXPECT_EQ(length, 21u);
  std::string out(length, '\0');
  // A buffer of 4 bytes is too small for the 21-byte text. The failing call must also store the
  // needed size in length, because the next call passes length on without setting it again; if it
  // stayed at 4, that call would fail too.
  length = 4;
  EXPECT_EQ(token.extra.PrvKeyDecrypt(token.con, 1, wrapped.data(), reinterpret_cast<BYTE*>(out.data()), &length),
            SAR_BUFFER_TOO_SMALL);
  ASSERT_EQ(token.extra.PrvKeyDecrypt(token.con, 1, wrapped.data(), reinterpret_cast<BYTE*>(out.data()), &length),
            SAR_OK);
  EXPECT_EQ(out, "a message for the key");
  // A cipher length past the 256-byte blob is refused, not read.
  reinterpret_cast<ECCCIPHERBLOB*>(wrapped.data())->CipherLen = 0xFFFFFFF0u;
  // Even the size query checks the length. 0xFFFFFFF0 lies 16 below 2^32, so adding a header of 16
  // bytes or more in 32 bits would wrap to a small number and slip past a plain bound check.
  EXPECT_EQ(token.extra.PrvKeyDecrypt(token.con, 1, wrapped.data(), nullptr, &length), SAR_INDATALENERR);
}

TEST_F(SoftSkf, SessionKeyWrappedForTheContainerImportsAndDecrypts) {
  Login();
  std::vector<uint8_t> wrapped(SKF_ECC_CIPHER_BUFFER, 0);
  HANDLE sender = nullptr, receiver = nullptr;
  // Export returns two things: the wrapped key for the receiver and a live handle on the same key
  // for the sender. Encrypting with one handle and decrypting with the imported one proves that
  // both hold the same key.
  ASSERT_EQ(fn().SKF_ECCExportSessionKey(token.con, SGD_SMS4_ECB, &token.encPub,
                                         reinterpret_cast<ECCCIPHERBLOB*>(wrapped.data()), &sender),
            SAR_OK);
  EXPECT_EQ(reinterpret_cast<ECCCIPHERBLOB*>(wrapped.data())->CipherLen, 16u);
  ASSERT_EQ(fn().SKF_ImportSessionKey(token.con, SGD_SMS4_ECB, wrapped.data(), 256, &receiver), SAR_OK);

  BLOCKCIPHERPARAM param{};
  param.IVLen = 16;
  param.PaddingType = 1;
  std::string text = "content of the envelope";
  ASSERT_EQ(fn().SKF_EncryptInit(sender, param), SAR_OK);
  ULONG n = 0;
  // The size query leaves the operation open, so the real call needs no second init. The 23 bytes
  // of text are padded to the next multiple of 16, which gives 32.
  ASSERT_EQ(fn().SKF_Encrypt(sender, reinterpret_cast<BYTE*>(text.data()), static_cast<ULONG>(text.size()), nullptr, &n),
            SAR_OK);
  EXPECT_EQ(n, 32u);
  Bytes cipher(n);
  ASSERT_EQ(fn().SKF_Encrypt(sender, reinterpret_cast<BYTE*>(text.data()), static_cast<ULONG>(text.size()),
                             cipher.data(), &n),
            SAR_OK);
  // The operation ends with the call: a new one needs its own init.
  EXPECT_EQ(fn().SKF_Encrypt(sender, cipher.data(), 16, nullptr, &n), SAR_NOTINITIALIZEERR);

  ASSERT_EQ(fn().SKF_DecryptInit(receiver, param), SAR_OK);
  ULONG m = 0;
  // The size from the query only has to be large enough. The real call stores the length without
  // padding in m, and the string is cut to it before the comparison.
  ASSERT_EQ(fn().SKF_Decrypt(receiver, cipher.data(), 32, nullptr, &m), SAR_OK);
  std::string plain(m, '\0');
  ASSERT_EQ(fn().SKF_Decrypt(receiver, cipher.data(), 32, reinterpret_cast<BYTE*>(plain.data()), &m), SAR_OK);
  plain.resize(m);
  EXPECT_EQ(plain, text);
  fn().SKF_CloseHandle(sender);
  fn().SKF_CloseHandle(receiver);
}

TEST_F(SoftSkf, Sm1IdsAreServedWithSm4) {
  if (!HaveTool("openssl")) GTEST_SKIP();
  uint8_t key[16];
  // The key bytes are 0, 7, 14 and so on up to 105, which in hex is the string 00 07 0E ... 69
  // given to OpenSSL below. The two must be changed together.
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    ULONG alg;
    const char* cipher;
  } cases[] = {{SGD_SM1_ECB, "sm4-ecb"}, {SGD_SMS4_ECB, "sm4-ecb"}, {SGD_SM1_CBC, "sm4-cbc"}};
  std::string data = "exactly thirty-two bytes of data";
  for (const auto& c : cases) {
    HANDLE h = nullptr;
    ASSERT_EQ(fn().SKF_SetSymmKey(token.dev, key, c.alg, &h), SAR_OK);
    BLOCKCIPHERPARAM param{};
    // The key bytes double as the IV, so one hex string serves for both options on the OpenSSL
    // side. ECB uses no IV, and the command leaves it out there.
    std::memcpy(param.IV, key, 16);
    param.IVLen = 16;
    param.PaddingType = 1;
    ASSERT_EQ(fn().SKF_EncryptInit(h, param), SAR_OK);
    Bytes out(64);
    ULONG n = 64;
    ASSERT_EQ(fn().SKF_Encrypt(h, reinterpret_cast<BYTE*>(data.data()), 32, out.data(), &n), SAR_OK);
    EXPECT_EQ(n, 48u);  // a whole block of padding
    fn().SKF_CloseHandle(h);
    std::string hexKey = "00070E151C232A31383F464D545B6269";
    std::string iv = std::string(c.cipher) == "sm4-cbc" ? " -iv " + hexKey : "";
    std::string expected = Openssl(std::string("enc -") + c.cipher + " -K " + hexKey + iv, data);
    // The 32 bytes of input fill two blocks and padding adds a third, giving 48. Only the first n
    // bytes of the 64-byte buffer are compared.
    EXPECT_EQ(std::string(out.begin(), out.begin() + n), expected) << c.cipher;
  }
}

TEST_F(SoftSkf, CipherSizesOfHugeInputsAreRefusedNotWrapped) {
  uint8_t key[16] = {};
  HANDLE h = nullptr;
  ASSERT_EQ(fn().SKF_SetSymmKey(token.dev, key, SGD_SM1_ECB, &h), SAR_OK);
  BLOCKCIPHERPARAM param{};
  param.IVLen = 16;
  param.PaddingType = 1;
  ASSERT_EQ(fn().SKF_EncryptInit(h, param), SAR_OK);
  BYTE one = 0;
  // Padding 0xFFFFFFF8 up to the next block gives 2^32, which wraps to 0 in a ULONG. 0x80000000
  // would still fit after padding but is refused as well, so the limit lies lower than the range
  // of the type.
  for (ULONG length : {0xFFFFFFF8u, 0x80000000u}) {
    ULONG n = 0;
    EXPECT_EQ(fn().SKF_Encrypt(h, &one, length, nullptr, &n), SAR_INDATALENERR) << length;
  }
  ULONG n = 0;
  // The largest length tried that is accepted: it is a multiple of 16, so padding adds a whole
  // block and gives 0x7FFFFFF0. Only one byte stands behind the pointer, which works because a
  // size query does not read the data. The init still holds after the two refusals.
  EXPECT_EQ(fn().SKF_Encrypt(h, &one, 0x7FFFFFE0u, nullptr, &n), SAR_OK);
  EXPECT_EQ(n, 0x7FFFFFF0u);
  fn().SKF_CloseHandle(h);
}

TEST_F(SoftSkf, WrongPinCountsDownAcrossLoadsAndLocks) {
  // The start value 99 cannot come from the token, so reading 2 proves that the call stored the
  // count.
  ULONG retries = 99;
  EXPECT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText("00000000"), &retries), SAR_PIN_INCORRECT);
  EXPECT_EQ(retries, 2u);
  // Handles are closed while the library is still loaded, since closing them calls into it. After
  // the reload the extra functions are fetched anew, because the old addresses belong to the freed
  // image. A count of 1 after the next wrong PIN then shows that the number is stored outside the
  // library.
  token.Close();
  token.lib.Free();
  ASSERT_EQ(token.lib.Load("SoftSKF.dll"), SkfLoad::kOk);
  token.extra.Fetch(token.lib);
  token.Open();
  EXPECT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText("1"), &retries), SAR_PIN_INCORRECT);
  EXPECT_EQ(retries, 1u);
  // Another process sees the count.
  auto list = testsupport::Run("KEYSIGN_HOME=" + ShellQuote(token.home.path()) + " " + KEYSIGN_CLI + " token list");
  EXPECT_NE(list.out.find("user PIN: 1 of 3 tries left"), std::string::npos) << list.out;
  // A right PIN restores the count.
  Login();
  ULONG max = 0, left = 0;
  ASSERT_EQ(token.extra.SKF_GetPINInfo(token.app, USER_TYPE, &max, &left, nullptr), SAR_OK);
  EXPECT_EQ(left, 3u);
  // The count starts from 3 again. The third wrong PIN still answers "incorrect" with 0 left; the
  // lock code comes only with the next try, which is refused although its PIN is right.
  for (ULONG expected : {2u, 1u, 0u}) {
    EXPECT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText("wrong-pin"), &retries), SAR_PIN_INCORRECT);
    EXPECT_EQ(retries, expected);
  }
  EXPECT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kUserPin), &retries), SAR_PIN_LOCKED);
  EXPECT_EQ(retries, 0u);
  // The command line tool runs as its own process on the same token folder, so the lock has to
  // hold there too. Its error text goes to standard error and is joined to the output so that the
  // code can be searched for.
  auto gen = testsupport::Run("KEYSIGN_HOME=" + ShellQuote(token.home.path()) + " " + KEYSIGN_CLI + " token gen " + kDevice +
                 " Other --pin " + kUserPin + " --app " + kApplication + " 2>&1");
  EXPECT_NE(gen.exitCode, 0);
  EXPECT_NE(gen.out.find("0A000025"), std::string::npos) << gen.out;
}

TEST_F(SoftSkf, ChangePinRewrapsAndNothingRestsInTheClear) {
  Login();
  ULONG retries = 0;
  // A wrong old PIN in a change costs a try just as in a verification, leaving 2 of 3. Otherwise
  // the change call would allow unlimited guesses.
  EXPECT_EQ(fn().SKF_ChangePIN(token.app, USER_TYPE, SkfText("bad-old-pin"), SkfText("99990000"), &retries),
            SAR_PIN_INCORRECT);
  EXPECT_EQ(retries, 2u);
  EXPECT_EQ(fn().SKF_ChangePIN(token.app, USER_TYPE, SkfText(kUserPin), SkfText("123"), &retries), SAR_PIN_LEN_RANGE);
  ASSERT_EQ(fn().SKF_ChangePIN(token.app, USER_TYPE, SkfText(kUserPin), SkfText("99990000"), &retries), SAR_OK);
  token.Open();
  EXPECT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kUserPin), &retries), SAR_PIN_INCORRECT);
  ASSERT_EQ(fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText("99990000"), &retries), SAR_OK);
  Bytes e(32, 1);
  ECCSIGNATUREBLOB sig{};
  EXPECT_EQ(fn().SKF_ECCSignData(token.con, e.data(), 32, &sig), SAR_OK);  // same keys, new wrapping

  // The files are read straight from disk, past the token's interface. This path mirrors the
  // folder layout of the software token and must follow any change to it.
  const std::string app = token.home.path() + "/tokens/" + kDevice + "/" + kApplication;
  const std::string record = ReadFile(app + "/app.rec");
  EXPECT_EQ(record.find("99990000"), std::string::npos);
  EXPECT_EQ(record.find(kUserPin), std::string::npos);
  for (const char* file : {"/app.rec", "/containers/Keys/sign.key", "/containers/Keys/enc.key"}) {
    struct stat st {};
    ASSERT_EQ(stat((app + file).c_str(), &st), 0) << file;
    // The mask drops the file type bits and leaves the permissions, which must be read and write
    // for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

TEST_F(SoftSkf, FilesKeepSizeAndRightsAndCreateOnAnExistingNameFails) {
  ASSERT_EQ(fn().SKF_CreateFile(token.app, SkfText("_QOVA_SEALNAME_"), 10, SECURE_ANYONE_ACCOUNT,
                                SECURE_ANYONE_ACCOUNT),
            SAR_OK);
  EXPECT_EQ(fn().SKF_CreateFile(token.app, SkfText("_QOVA_SEALNAME_"), 10, 0xFF, 0xFF), 0x0A00002Fu);
  BYTE data[] = "seal";
  ASSERT_EQ(fn().SKF_WriteFile(token.app, SkfText("_QOVA_SEALNAME_"), 0, data, 4), SAR_OK);
  // Offset 8 plus 4 bytes ends at 12, past the fixed size of 10. The write is refused and does not
  // make the file grow.
  EXPECT_EQ(fn().SKF_WriteFile(token.app, SkfText("_QOVA_SEALNAME_"), 8, data, 4), SAR_INDATALENERR);
  uint8_t info[sizeof(FILEATTRIBUTE)];
  ASSERT_EQ(fn().SKF_GetFileInfo(token.app, SkfText("_QOVA_SEALNAME_"), reinterpret_cast<FILEATTRIBUTE*>(info)),
            SAR_OK);
  ULONG size = 0;
  // The size follows the 32-byte name in the file attributes. It is copied out because the byte
  // array gives no promise of alignment for a ULONG.
  std::memcpy(&size, info + 32, 4);
  EXPECT_EQ(size, 10u);
  BYTE out[11] = {};
  ULONG n = sizeof out;
  ASSERT_EQ(fn().SKF_ReadFile(token.app, SkfText("_QOVA_SEALNAME_"), 0, 10, out, &n), SAR_OK);
  EXPECT_EQ(n, 10u);
  // The file reads back at its full size, with zeros after the 4 bytes written. The explicit
  // length of 10 keeps those zeros in the expected string, which would otherwise end at "seal".
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 10), std::string("seal\0\0\0\0\0\0", 10));
  ASSERT_EQ(fn().SKF_DeleteFile(token.app, SkfText("_QOVA_SEALNAME_")), SAR_OK);
  EXPECT_EQ(fn().SKF_GetFileInfo(token.app, SkfText("_QOVA_SEALNAME_"), reinterpret_cast<FILEATTRIBUTE*>(info)),
            SAR_FILE_NOT_EXIST);

  // A file only the user may read needs the PIN.
  ASSERT_EQ(fn().SKF_CreateFile(token.app, SkfText("private"), 4, SECURE_USER_ACCOUNT, SECURE_USER_ACCOUNT), SAR_OK);
  // n is the buffer size going in and the byte count coming out, so it still holds 10 from the
  // earlier read and is reset here.
  n = sizeof out;
  EXPECT_EQ(fn().SKF_ReadFile(token.app, SkfText("private"), 0, 4, out, &n), SAR_USER_NOT_LOGGED_IN);
  Login();
  EXPECT_EQ(fn().SKF_ReadFile(token.app, SkfText("private"), 0, 4, out, &n), SAR_OK);
  // File names come from the caller, so one that climbs out of the application's folder or starts
  // with a dot must be refused.
  for (const char* bad : {"../escape", ".hidden", ""}) {
    EXPECT_NE(fn().SKF_CreateFile(token.app, SkfText(bad), 4, 0xFF, 0xFF), SAR_OK) << bad;
  }
}

TEST_F(SoftSkf, DeviceListsAndInformation) {
  ULONG size = 0;
  ASSERT_EQ(fn().SKF_EnumDev(TRUE, nullptr, &size), SAR_OK);
  std::vector<char> list(size);
  ASSERT_EQ(fn().SKF_EnumDev(TRUE, list.data(), &size), SAR_OK);
  EXPECT_EQ(SplitSkfNames(list.data(), size, list.size()), std::vector<std::string>{kDevice});
  char containers[1024] = {};
  size = sizeof containers;
  ASSERT_EQ(fn().SKF_EnumContainer(token.app, containers, &size), SAR_OK);
  EXPECT_EQ(SplitSkfNames(containers, size, sizeof containers), std::vector<std::string>{kContainer});
  ULONG type = 0;
  ASSERT_EQ(fn().SKF_GetContainerType(token.con, &type), SAR_OK);
  EXPECT_EQ(type, SKF_CONTAINER_ECC);

  uint8_t info[512] = {};
  ASSERT_EQ(fn().SKF_GetDevInfo(token.dev, reinterpret_cast<DEVINFO*>(info)), SAR_OK);
  // The serial number starts after a 2-byte version, two 64-byte names and a 32-byte label: 2 + 64
  // + 64 + 32 = 162.
  EXPECT_STREQ(reinterpret_cast<char*>(info + 162), "SN-0001");

  ECCPUBLICKEYBLOB pub{};
  ULONG length = sizeof pub;
  ASSERT_EQ(fn().SKF_ExportPublicKey(token.con, TRUE, reinterpret_cast<BYTE*>(&pub), &length), SAR_OK);
  // The blob is a 4-byte bit length and two 64-byte coordinates, 132 bytes without gaps, so
  // comparing memory below is sound.
  EXPECT_EQ(length, 132u);
  EXPECT_EQ(std::memcmp(&pub, &token.signPub, 132), 0);
  BYTE cert[16];
  length = sizeof cert;
  EXPECT_EQ(fn().SKF_ExportCertificate(token.con, TRUE, cert, &length), SAR_CERTNOTFOUNTERR);

  // An empty token folder: no device.
  setenv("KEYSIGN_HOME", (token.home.path() + "/none").c_str(), 1);
  // The library is already loaded when the variable changes, so this passes only if the folder is
  // looked up on the call itself. An empty name list is nothing but terminators, hence fewer than
  // 3 bytes.
  ASSERT_EQ(fn().SKF_EnumDev(TRUE, nullptr, &size), SAR_OK);
  EXPECT_LT(size, 3u);
}

TEST_F(SoftSkf, FaultSettingFailsTheNthCall) {
  // Counting begins once the variable is set. The fixture has already connected, yet the first
  // call here succeeds and the second fails. The fault strikes once, so the third succeeds again.
  setenv("SOFTSKF_FAULT", "SKF_ConnectDev:2", 1);
  DEVHANDLE h[3] = {};
  EXPECT_EQ(fn().SKF_ConnectDev(SkfText(kDevice), &h[0]), SAR_OK);
  EXPECT_EQ(fn().SKF_ConnectDev(SkfText(kDevice), &h[1]), SAR_FAIL);
  EXPECT_EQ(fn().SKF_ConnectDev(SkfText(kDevice), &h[2]), SAR_OK);
  unsetenv("SOFTSKF_FAULT");
  // h[1] was never opened, so only the other two are closed.
  fn().SKF_DisConnectDev(h[0]);
  fn().SKF_DisConnectDev(h[2]);
}

TEST_F(SoftSkf, OpenHandleCountFollowsOpensAndCloses) {
  const ULONG base = token.extra.SoftSKF_OpenHandleCount();
  EXPECT_EQ(base, 3u);  // device, application, container of the fixture
  HANDLE hash = nullptr;
  ASSERT_EQ(fn().SKF_DigestInit(token.dev, SGD_SHA1, nullptr, nullptr, 0, &hash), SAR_OK);
  EXPECT_EQ(token.extra.SoftSKF_OpenHandleCount(), base + 1);
  EXPECT_EQ(fn().SKF_CloseHandle(hash), SAR_OK);
  EXPECT_EQ(fn().SKF_CloseHandle(hash), SAR_INVALIDHANDLEERR);  // stale
  // Containers have a close call of their own, and the general one refuses them. The refusal must
  // leave the handle open and counted, so that the Close below can release it and bring the count
  // to 0.
  EXPECT_EQ(fn().SKF_CloseHandle(token.con), SAR_INVALIDHANDLEERR);
  token.Close();
  EXPECT_EQ(token.extra.SoftSKF_OpenHandleCount(), 0u);
}

}  // namespace
