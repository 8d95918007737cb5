// 第九课：拷贝赋值运算符
// 赋值是给一个“已经存在”的对象换上新的内容，不会创建新对象，也不调用构造函数
#include <iostream>
#include <string>
using namespace std;

class Account
{
    string owner;
    double money;
public:
    Account(string o, double m) : owner(o), money(m)
    {
        cout << "开户：" << owner << "，余额 " << money << endl;
    }
    Account(const Account &a) : owner(a.owner), money(a.money)
    {
        cout << "拷贝构造：" << owner << endl;
    }
    Account &operator=(const Account &a)
    {
        cout << "赋值：" << owner << " 的账户改为 " << a.owner << " 的内容" << endl;
        if (this != &a)
        {
            owner = a.owner;
            money = a.money;
        }
        return *this;
    }
    ~Account()
    {
        cout << "销户：" << owner << "，余额 " << money << endl;
    }
};

int main()
{
    Account a1("小明", 100);
    Account a2("小红", 500);
    Account a3 = a1;   // 初始化：调用拷贝构造函数
    a3 = a2;           // 赋值：a3 已经存在，调用 operator=
    cout << "----------" << endl;
    system("pause");
    return 0;
}
