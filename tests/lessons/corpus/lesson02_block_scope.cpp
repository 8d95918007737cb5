#include <iostream>
#include <string>
using namespace std;

// 第二课：语句块（一对花括号）中的对象
// 对象的生存期到它所在的语句块结束为止
class Book
{
    string title;
public:
    Book(const string &t) : title(t)
    {
        cout << "《" << title << "》被创建" << endl;
    }
    ~Book()
    {
        cout << "《" << title << "》被销毁" << endl;
    }
};

int main()
{
    Book b1("红楼梦");
    {
        cout << "---- 进入内层语句块 ----" << endl;
        Book b2("西游记");
        cout << "---- 离开内层语句块 ----" << endl;
    }   // b2 的生存期到此结束
    cout << "内层语句块已经结束" << endl;
    Book b3("水浒传");
    system("pause");
    return 0;
}
