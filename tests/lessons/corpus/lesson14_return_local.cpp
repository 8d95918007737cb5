#include <iostream>
#include <string>
using namespace std;

// 第十四课：返回函数中的局部对象
class Report
{
    string title;
public:
    Report(string t) : title(t) { cout << "写报告：" << title << endl; }
    Report(const Report &r) : title(r.title) { cout << "复印报告：" << title << endl; }
    ~Report() { cout << "销毁报告：" << title << endl; }
};

Report writeReport()
{
    Report r("期末总结");   // 函数中的局部对象
    cout << "报告写好了，准备返回" << endl;
    return r;
}

int main()
{
    Report rep = writeReport();
    // 注意：返回有名字的局部对象 r 时，编译器“可以”省略这次拷贝（叫做 NRVO），也可以不省略。
    // 省略时：只输出一次“写报告”，r 和 rep 实际上是同一个对象；
    // 不省略时：先“复印报告”得到 rep，再“销毁报告”销毁 r。
    // 结果取决于编译器和优化选项（例如 VS 的 Debug 版本可能不省略）。
    cout << "main 收到了报告" << endl;
    system("pause");
    return 0;
}
