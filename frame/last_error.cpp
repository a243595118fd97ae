#include "frame/last_error.h"

#include "frame/export_guard.h"
#include "keysign.h"

int g_lastError = 0;

namespace frame {
namespace {

// Messages from -10101001 downwards; nullptr marks a code without text.
constexpr const char* kMessages[] = {
    "参数错误",                                      // -10101001
    "内存分配错误",
    "获取缓冲区长度错误",
    nullptr,                                         // -10101004
    "获取证书主题出错",
    "证书不能用于数字签名或验证签名",
    "证书不能用于数据加解密",
    "将二进制数据转换为Base64编码错误",
    "将Base64编码转换为二进制数据错误",
    "打开证书存储区错误",                            // -10101010
    "选择证书错误",
    "非法的证书类型",
    "没有私钥证书",
    nullptr,                                         // -10101014
    "找不到公钥证书",
    "算法错误",
    "证书的颁发者不匹配",
    "找不到证书",
    "签名数据失败",
    "验证签名数据失败",                              // -10101020
    "创建数字信封失败",
    "打开数字信封失败",
    "签名并加密数据失败",
    "验证签名信封数据失败",
    "打开文件失败",
    nullptr,                                         // -10101026
    "验证证书失败:没有根证书",
    "数据格式错误",
    "没有根证书，但验证数据成功",
    "证书已注销，但验证数据成功",                    // -10101030
    "错误的HASH数据",
    "不是xml数据",
    "没有匹配的节点",
    "没有匹配的OID",
    "没有找到crl",
    "获取原文数据错误",
    "验证证书失败:证书已注销",
    "验证证书失败：证书不再有效期范围",
    "证书不再有效期范围，但验证数据成功",
    "文件内容为空",                                  // -10101040
    "打开CSP句柄失败",
    "创建随机数失败",
    "创建hash对象失败",
    "创建证书容器失败",
    "枚举设备失败",
    "连接设备失败",
    "枚举应用失败",
    "打开应用失败",
    "验证PIN码失败",
    "枚举容器失败",                                  // -10101050
    "打开容器失败",
    "设置会话密钥失败",
    "对称加密初始化失败",
    "对称加密失败",
    "对称解密初始化失败",
    "对称解密失败",
    "非对称加密失败",
    "非对称解密失败",
    "要求独占设备失败",
    "输入PIN码为空",                                 // -10101060
    "组装SM2p7格式失败",
    "解析SM2p7格式失败",
    "组装SM2国密数字信封失败",
    "解析SM2国密数字信封失败",
    "初始化国密动态库失败",
    "获取PrvKeyDecrypt函数失败",
    "证书不能正常使用，请到澄岭服务站重新制作证书",  // -10101067
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == err::kLast - err::kFirst + 1);

constexpr const char* kSuccess = "成功";

}  // namespace

const char* ErrorMessage(int code) {
  if (code < err::kFirst || code > err::kLast) return kSuccess;
  return kMessages[err::kLast - code];
}

}  // namespace frame

extern "C" KEYSIGN_API int GetErrorCode(void) { return g_lastError; }

extern "C" KEYSIGN_API void GetErrorMessage(CString& out) {
  const int code = g_lastError;
  frame::GuardedOwnResult(0, [&] {
    if (const char* text = frame::ErrorMessage(code)) out = text;
    return 0;
  });
}
