// 第八课：拷贝构造函数
// 用一个已有的对象去“初始化”一个新对象时，调用拷贝构造函数
#include <iostream>
#include <string>
using namespace std;

class Photo
{
    string name;
public:
    Photo(string n) : name(n)
    {
        cout << "拍照：" << name << endl;
    }
    // Appends a suffix to the copied name, so p2 prints as the original name plus one suffix, and
    // p3, copied from p2, carries two.
    Photo(const Photo &other) : name(other.name + "(副本)")
    {
        cout << "拷贝构造：" << name << endl;
    }
    ~Photo()
    {
        cout << "删除：" << name << endl;
    }
};

int main()
{
    Photo p1("长城");
    Photo p2(p1);      // 用 p1 初始化 p2：调用拷贝构造函数
    Photo p3 = p2;     // 这也是初始化，不是赋值，同样调用拷贝构造函数
    cout << "三张照片都有了" << endl;
    system("pause");
    return 0;
}
