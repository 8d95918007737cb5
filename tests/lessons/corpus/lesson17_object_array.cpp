// 第十七课：对象数组
// 数组元素按下标从小到大依次构造，销毁时按相反的顺序析构
#include <iostream>
using namespace std;

class Cell
{
    int id;
public:
    Cell(int i) : id(i) { cout << "细胞 " << id << " 诞生" << endl; }
    ~Cell() { cout << "细胞 " << id << " 死亡" << endl; }
};

int main()
{
    Cell arr[3] = { Cell(1), Cell(2), Cell(3) };
    // 也可以简写成 Cell arr[3] = { 1, 2, 3 };
    cout << "-- 数组已经建好 --" << endl;
    cout << "-- 准备退出 main --" << endl;
    system("pause");
    return 0;
}   // 先析构 arr[2]，再 arr[1]，最后 arr[0]
