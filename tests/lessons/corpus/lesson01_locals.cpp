// 第一课：局部对象的构造与析构顺序
// 局部对象按定义的先后顺序构造，离开作用域时按相反的顺序析构
#include <iostream>
#include <string>
using namespace std;

class Student
{
public:
    Student(string n)
    {
        name = n;
        cout << "构造学生：" << name << endl;
    }
    ~Student()
    {
        cout << "析构学生：" << name << endl;
    }
private:
    string name;
};

int main()
{
    cout << "main 开始" << endl;
    Student s1("张三");
    Student s2("李四");
    Student s3("王五");
    cout << "main 即将结束" << endl;
    system("pause");
    return 0;
}   // 在这里 s3、s2、s1 依次析构（后构造的先析构）
