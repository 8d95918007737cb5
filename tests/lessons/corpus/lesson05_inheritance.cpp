// 第五课：基类与派生类的构造、析构顺序
// 构造：先基类，后派生类；析构：先派生类，后基类
#include <iostream>
#include <string>
using namespace std;

class Animal
{
protected:
    string name;
public:
    Animal(string n) : name(n)
    {
        cout << "Animal 构造：" << name << endl;
    }
    ~Animal()
    {
        cout << "Animal 析构：" << name << endl;
    }
};

class Dog : public Animal
{
public:
    Dog(string n) : Animal(n)
    {
        cout << "Dog 构造：" << name << " 汪汪" << endl;
    }
    ~Dog()
    {
        cout << "Dog 析构：" << name << " 再见" << endl;
    }
};

int main()
{
    Dog d("旺财");
    cout << "旺财在看家" << endl;
    system("pause");
    return 0;
}
