// 第十五课：表达式中的临时对象
// 临时对象在它所在的完整表达式（一般就是这一条语句）结束时销毁
#include <iostream>
using namespace std;

class Money
{
    int yuan;
public:
    Money(int y) : yuan(y) { cout << "  构造 Money(" << yuan << ")" << endl; }
    Money(const Money &m) : yuan(m.yuan) { cout << "  拷贝 Money(" << yuan << ")" << endl; }
    ~Money() { cout << "  析构 Money(" << yuan << ")" << endl; }
    int get() const { return yuan; }
    // Builds a new Money from the sum of both amounts; neither operand changes, because the method
    // is const and m is a const reference.
    Money operator+(const Money &m) const
    {
        return Money(yuan + m.yuan);
    }
};

int main()
{
    Money a(100);
    cout << "下面这条语句会产生两个临时对象：Money(50) 和相加的结果" << endl;
    // get() reads 150 from the sum while both temporaries still exist, so total keeps only a plain
    // copy of that value.
    int total = (a + Money(50)).get();
    cout << "语句结束，两个临时对象都已销毁，total = " << total << endl;
    // 临时对象按构造的相反顺序销毁：先销毁结果 Money(150)，再销毁 Money(50)
    system("pause");
    return 0;
}
