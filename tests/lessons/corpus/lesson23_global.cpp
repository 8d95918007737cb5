// 第二十三课：全局对象
// 全局对象在 main 开始之前构造，在 main 结束之后才析构
#include <iostream>
using namespace std;

class Logger
{
public:
    Logger() { cout << "Logger 构造（main 还没开始）" << endl; }
    ~Logger() { cout << "Logger 析构（main 已经结束）" << endl; }
    void log(const char *msg) { cout << "[日志] " << msg << endl; }
};

Logger g_logger;   // 全局对象

int main()
{
    cout << "main 开始" << endl;
    g_logger.log("程序正在运行");
    cout << "main 结束" << endl;
    system("pause");
    return 0;
}
// 提示：最后一行“Logger 析构”在 pause 之后才输出，在 VS 里窗口可能一闪就关了，
// 可以打开命令提示符窗口运行程序来看到它。
