// 第十三课：按值返回对象
#include <iostream>
#include <string>
using namespace std;

class Box
{
    string label;
public:
    Box(string s) : label(s) { cout << "构造盒子：" << label << endl; }
    Box(const Box &b) : label(b.label) { cout << "拷贝盒子：" << label << endl; }
    ~Box() { cout << "析构盒子：" << label << endl; }
};

Box makeBox()
{
    cout << "进入 makeBox" << endl;
    return Box("礼物");   // 返回一个临时对象
}

int main()
{
    Box b = makeBox();
    // C++17 规定：用返回的临时对象初始化 b 时直接在 b 的位置上构造，不再拷贝，
    // 所以只看到一次“构造盒子”，没有“拷贝盒子”。
    // （老的编译器或按 C++11 标准编译时，可能多出一次拷贝和一次析构。）
    cout << "main 拿到了盒子" << endl;
    system("pause");
    return 0;
}
