// The last-error code and its message table.
#include <gtest/gtest.h>

#include "frame/last_error.h"
#include "keysign.h"
#include "support/process.h"

using testsupport::Gbk;

namespace {

// One expected answer of the message table. The text is kept in UTF-8 for reading and turned into
// GBK before the comparison, as the library hands out GBK bytes.
struct ErrorRow {
  int code;
  const char* text;  // UTF-8; nullptr: the code has no text
};

// The codes run without a gap from -10101001 to -10101067. Texts are compared byte for byte, so
// even the mix of half-width and full-width colons has to stay as it is: -10101037 has the one and
// -10101038 the other.
const ErrorRow kTable[] = {
    {-10101001, "参数错误"},
    {-10101002, "内存分配错误"},
    {-10101003, "获取缓冲区长度错误"},
    {-10101004, nullptr},
    {-10101005, "获取证书主题出错"},
    {-10101006, "证书不能用于数字签名或验证签名"},
    {-10101007, "证书不能用于数据加解密"},
    {-10101008, "将二进制数据转换为Base64编码错误"},
    {-10101009, "将Base64编码转换为二进制数据错误"},
    {-10101010, "打开证书存储区错误"},
    {-10101011, "选择证书错误"},
    {-10101012, "非法的证书类型"},
    {-10101013, "没有私钥证书"},
    {-10101014, nullptr},
    {-10101015, "找不到公钥证书"},
    {-10101016, "算法错误"},
    {-10101017, "证书的颁发者不匹配"},
    {-10101018, "找不到证书"},
    {-10101019, "签名数据失败"},
    {-10101020, "验证签名数据失败"},
    {-10101021, "创建数字信封失败"},
    {-10101022, "打开数字信封失败"},
    {-10101023, "签名并加密数据失败"},
    {-10101024, "验证签名信封数据失败"},
    {-10101025, "打开文件失败"},
    {-10101026, nullptr},
    {-10101027, "验证证书失败:没有根证书"},
    {-10101028, "数据格式错误"},
    {-10101029, "没有根证书，但验证数据成功"},
    {-10101030, "证书已注销，但验证数据成功"},
    {-10101031, "错误的HASH数据"},
    {-10101032, "不是xml数据"},
    {-10101033, "没有匹配的节点"},
    {-10101034, "没有匹配的OID"},
    {-10101035, "没有找到crl"},
    {-10101036, "获取原文数据错误"},
    {-10101037, "验证证书失败:证书已注销"},
    {-10101038, "验证证书失败：证书不再有效期范围"},
    {-10101039, "证书不再有效期范围，但验证数据成功"},
    {-10101040, "文件内容为空"},
    {-10101041, "打开CSP句柄失败"},
    {-10101042, "创建随机数失败"},
    {-10101043, "创建hash对象失败"},
    {-10101044, "创建证书容器失败"},
    {-10101045, "枚举设备失败"},
    {-10101046, "连接设备失败"},
    {-10101047, "枚举应用失败"},
    {-10101048, "打开应用失败"},
    {-10101049, "验证PIN码失败"},
    {-10101050, "枚举容器失败"},
    {-10101051, "打开容器失败"},
    {-10101052, "设置会话密钥失败"},
    {-10101053, "对称加密初始化失败"},
    {-10101054, "对称加密失败"},
    {-10101055, "对称解密初始化失败"},
    {-10101056, "对称解密失败"},
    {-10101057, "非对称加密失败"},
    {-10101058, "非对称解密失败"},
    {-10101059, "要求独占设备失败"},
    {-10101060, "输入PIN码为空"},
    {-10101061, "组装SM2p7格式失败"},
    {-10101062, "解析SM2p7格式失败"},
    {-10101063, "组装SM2国密数字信封失败"},
    {-10101064, "解析SM2国密数字信封失败"},
    {-10101065, "初始化国密动态库失败"},
    {-10101066, "获取PrvKeyDecrypt函数失败"},
    {-10101067, "证书不能正常使用，请到澄岭服务站重新制作证书"},
};

// The last error outlives a single test, so the value found at the start is put back at the end
// and no test leaves its code to the next.
class LastError : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetErrorCode(); }
  void TearDown() override { frame::SetLastError(saved_); }
  int saved_ = 0;
};

TEST_F(LastError, EveryCodeGivesItsGbkMessageAndTextlessCodesLeaveTheString) {
  // 67 is 1067 - 1001 + 1 in the last digits, so a dropped or added row shows up here.
  ASSERT_EQ(sizeof(kTable) / sizeof(kTable[0]), 67u);
  for (const auto& row : kTable) {
    SCOPED_TRACE(row.code);
    frame::SetLastError(row.code);
    // The start text shows whether the call wrote anything. For the three codes without a text it
    // must still be there afterwards, not an empty string.
    CString out("untouched");
    GetErrorMessage(out);
    EXPECT_EQ(GetErrorCode(), row.code);
    EXPECT_EQ(out.str(), row.text ? Gbk(row.text) : std::string("untouched"));
  }
}

TEST_F(LastError, ValuesOutsideTheTableGiveSuccess) {
  // -10101000 and -10101068 lie one step outside either end of the table and catch an off-by-one
  // in the range check. The extremes of int catch an overflow when an index is derived from the
  // code.
  for (int code : {0, 1, 42, -1, -10101000, -10101068, -20000000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(code);
    frame::SetLastError(code);
    CString out("x");
    GetErrorMessage(out);
    EXPECT_EQ(out.str(), Gbk("成功"));
    EXPECT_EQ(GetErrorCode(), code);
  }
}

TEST_F(LastError, AFailureCodeStandsAfterALaterSuccess) {
  frame::SetLastError(err::kCertNotFound);
  CString out;
  // Two calls that succeed come after the failure, and neither may reset the code. Callers
  // therefore can't use GetErrorCode to tell whether the latest call worked; it names the last
  // failure. The 8 random bytes come back as 16 characters.
  GenRandom(8, out);
  EXPECT_EQ(out.GetLength(), 16);
  EXPECT_EQ(SetAlgorithm("SHA1RSA", "DES3CBC"), 0);
  EXPECT_EQ(GetErrorCode(), err::kCertNotFound);
  CString message;
  GetErrorMessage(message);
  EXPECT_EQ(message.str(), Gbk("找不到证书"));
  EXPECT_EQ(GetErrorCode(), err::kCertNotFound);
}

}  // namespace
