/*
 * Makes a Circle with new and deletes it through a Shape pointer; since ~Shape is virtual, ~Circle
 * runs first and frees its array, then ~Shape runs.
 */
#include <iostream>
using namespace std;

// 第六课：虚析构函数
// 通过基类指针 delete 派生类对象时，基类的析构函数必须是虚函数。
// 如果不是虚函数，C++ 标准规定这是未定义行为
// （常见的现象是派生类的析构函数没有被调用，造成内存泄漏），所以本例不演示错误写法。
class Shape
{
public:
    Shape() { cout << "Shape 构造" << endl; }
    virtual ~Shape() { cout << "Shape 析构" << endl; }
    virtual void draw() { cout << "画一个图形" << endl; }
};

class Circle : public Shape
{
    double *data;   // 派生类自己申请的资源
public:
    Circle()
    {
        data = new double[3];
        cout << "Circle 构造（申请了内存）" << endl;
    }
    ~Circle()
    {
        // The array came from new[], so it must be freed with delete[], not delete.
        delete[] data;
        cout << "Circle 析构（释放了内存）" << endl;
    }
    void draw() { cout << "画一个圆" << endl; }
};

int main()
{
    Shape *p = new Circle;
    p->draw();
    delete p;   // ~Shape 是虚函数，所以先调用 ~Circle，再调用 ~Shape
    system("pause");
    return 0;
}
